/*
 * Clicks the main window's Save, Load and EXCEL buttons and checks what reaches the disk, the
 * value arrays and the user. A ScriptedDialogs object, made before the click, supplies file names
 * and answers and records the dialogs, questions and error boxes that came up. Qt Test runs init()
 * before each test and each data row, so every run begins with an empty temporary folder and an
 * open editing panel; a test that needs another state sets it afterwards. The state is global:
 * Load writes ParamValues, DeviceValues is what the fields are compared with, and
 * ControlBlockKnown decides whether Save and EXCEL may write.
 */
#include "ControlsFile.h"
#include "DeviceLink.h"
#include "EditPanel.h"
#include "MainWindowFixture.h"
#include "ParamIds.h"
#include "ParamTable.h"
#include "ScriptedDialogs.h"
#include "SpreadsheetExport.h"
#include "TestFiles.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The Save, Load and EXCEL buttons of the main window.
class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        // With 0 here Save and EXCEL would refuse to write, and the tests that expect a file would
        // fail.
        ControlBlockKnown = 1; // as after "Get"
        tempDir = std::make_unique<QTemporaryDir>();
        QVERIFY(tempDir->isValid());
        // The editing panel is open on "Supply air 1" before every command.
        Form1->PageControl1->setCurrentIndex(PageOfMenu(2));
        enterField(fieldNamed("Supply air 1"));
        // The commands are expected to set the selection to -1. Those later checks prove something
        // only if a field is really selected now.
        QCOMPARE(EditSelection, slotNamed("Supply air 1"));
    }
    void cleanup()
    {
        // The windows are stopped while the folder still exists. Resetting the pointer then
        // deletes the folder with whatever the test wrote into it.
        stopWindows();
        tempDir.reset();
    }

    // Saves three telling values, wipes the array and loads the file again, so that a value can
    // only come back by way of the file. The values cover an ordinary setting, a negative one on
    // an id without a field, and the 16-bit maximum.
    void save_thenLoad_restoresTheControls_andShowsThemChanged()
    {
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("unit.ctl"));
        ParamValues[ParamId::SupplyAirSetpoints[0]] = 5000;
        ParamValues[150] = -77; // no page shows id 150
        ParamValues[12] = 32767; // the most a frame carries
        script.fileChoices = {path};
        Form1->BitBtnSave->click();
        // Save closes the editing panel as part of the command, which shows as a selection of -1.
        QCOMPARE(EditSelection, -1);
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(script.fileDialogs.back().title, QStringLiteral("Save controls:"));
        QVERIFY(script.fileDialogs.back().promptOverwrite);
        // The file holds 200 values of four bytes each and a check word of four: 200 * 4 + 4 =
        // 804.
        QCOMPARE(readAll(path).size(), 804);

        // Clears the whole control block, so that a value that Load failed to restore would show
        // up as 0.
        std::fill(ParamValues, ParamValues + 200, 0);
        ParamValues[ParamId::SupplyFanControl] = 9; // the process block is not in the file
        script.fileChoices = {path};
        // Choices are button indexes: 0 is the first button, OK, and -1 stands for Cancel.
        script.choices = {0}; // its zeros lie outside many limits: OK, loaded all the same
        Form1->BitBtnLoad->click();
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(script.fileDialogs.back().title, QStringLiteral("Get controls:"));
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5000);
        QCOMPARE(ParamValues[150], -77);
        QCOMPARE(ParamValues[12], 32767);
        // The 9 was set after saving. Load must leave it alone, because it may replace only the
        // control block and not the process values behind it.
        QCOMPARE(ParamValues[ParamId::SupplyFanControl], 9);
        QCOMPARE(fieldNamed("Supply air 1")->text(), QStringLiteral("5000 m3/h"));
        QCOMPARE(fieldNamed("Supply Air P-zone")->text(), QStringLiteral("32767 m3/h"));
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(192, 112, 112)); // changed, not confirmed
        // Load changes only the edited side. The unit's value stays 0 against the loaded 5000, and
        // this difference is what gives the field its "changed" colour until the settings are
        // sent.
        QCOMPARE(DeviceValues[ParamId::SupplyAirSetpoints[0]], 0);
    }

    // A file of zeros that nobody read would later wipe a unit's settings when loaded and sent.
    void writes_ofAControlBlockNobodyRead_areRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("Save") << "BitBtnSave" << "Warning: Read the settings with Get before saving.";
        QTest::newRow("EXCEL") << "BitBtnExcel" << "Warning: Read the settings with Get before exporting.";
    }

    // Save and EXCEL must stop before the file dialog opens, not after a name has been chosen.
    void writes_ofAControlBlockNobodyRead_areRefused()
    {
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        ScriptedDialogs script;
        ControlBlockKnown = 0;
        // A file name lies ready although no dialog is expected. If the refusal failed, the
        // command would go on to write a file, and the checks below would catch it.
        script.fileChoices = {dir().filePath(QStringLiteral("unit.ctl"))};
        Form1->findChild<QPushButton*>(button)->click();
        QCOMPARE(script.errors, QStringList{refusal});
        QVERIFY(script.fileDialogs.empty());
        QVERIFY(dir().isEmpty());
        // Even a refused command closes the editing panel.
        QCOMPARE(EditSelection, -1);
    }

    // A reply to the pending Get would overwrite the values just loaded, so Load has to drop the
    // request and put the link back to polling. The loaded block then counts as known, which is
    // what allows Send.
    void load_whileAGetIsPending_cancelsTheGet_andAllowsSend()
    {
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("unit.ctl"));
        int32_t values[ValuesPerBlock] = {};
        values[1] = 4200;
        writeAll(path, EncodeControls(values));
        // A click on a disabled button does nothing in Qt, so Get is enabled by hand first.
        Form1->BitBtnHaal->setEnabled(true);
        Form1->BitBtnHaal->click();
        // Makes sure that the Get is really under way; without it the return to Poll below would
        // prove nothing.
        QCOMPARE(LinkState, int32_t{GetControls});
        script.fileChoices = {path};
        script.choices = {0}; // its zeros lie outside many limits: OK, loaded all the same
        Form1->BitBtnLoad->click();
        QCOMPARE(LinkState, int32_t{Poll});
        QCOMPARE(Awaited, AwaitedReply::Nothing); // a reply to a request already out is not taken
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 4200);
        QCOMPARE(ControlBlockKnown, 1);
    }

    // A file of zeros, or a damaged or foreign one, would otherwise be sent as it stands.
    void load_ofValuesOutsideTheirLimits_asksFirst_data()
    {
        QTest::addColumn<int>("supplyAirPZone"); // id 12, limits 1000 to 100000
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::newRow("within: no question") << 1000 << false << false;
        QTest::newRow("outside, confirmed") << 999 << true << true;
        QTest::newRow("outside, cancelled: all stays") << 999 << false << true;
    }

    // Builds a file in which at most one setting breaks its limits, so that the question must name
    // exactly that one. A cancelled question has to leave both the values and ControlBlockKnown as
    // they were.
    void load_ofValuesOutsideTheirLimits_asksFirst()
    {
        QFETCH(int, supplyAirPZone);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("unit.ctl"));
        int32_t values[ValuesPerBlock];
        std::copy(ControlValues, ControlValues + ValuesPerBlock, values);
        // The table ends at the entry with menu -1. Ids from ValuesPerBlock up are skipped because
        // they would fall outside the array. A maximum beyond 16 bits cannot stand in a file, so
        // the minimum is used instead: id 12, with limits 1000 to 100000, gets 1000.
        for (int i = 0; ParamTable[i].menu != -1; ++i) // every setting within its limits...
            if (ParamTable[i].id < ValuesPerBlock)
                values[ParamTable[i].id] = ParamTable[i].maxValue > INT16_MAX ? ParamTable[i].minValue
                                                                              : ParamTable[i].maxValue;
        values[12] = supplyAirPZone; // ...but perhaps this one
        writeAll(path, EncodeControls(values));
        // Starts as unknown, with 4321 as a marker in id 12, so that a load and a cancelled load
        // leave different traces.
        ControlBlockKnown = 0;
        ParamValues[12] = 4321;
        // The first row scripts a Cancel too, but it must never be asked for: with 1000, just on
        // the limit, the file loads without a question.
        script.choices = {answer ? 0 : -1};
        script.fileChoices = {path};
        Form1->BitBtnLoad->click();
        QVERIFY(script.errors.isEmpty());
        if (asked) {
            QCOMPARE(script.questions, QStringList{"Warning: 1 setting in this file lies outside its limits:\n"
                                                   "M04.01 Supply Air P-zone: 999 m3/h, limits 1000 m3/h to "
                                                   "100000 m3/h\n\nLoad the file all the same?"});
            QCOMPARE(script.choiceButtons, QList<QStringList>{{"OK"}}); // and Cancel, the default
        } else {
            QVERIFY(script.questions.isEmpty());
        }
        // The file is loaded if there was nothing to ask or if the question was confirmed. Only
        // 999 with Cancel keeps 4321 and the unknown state.
        const bool loaded = !asked || answer;
        QCOMPARE(ParamValues[12], loaded ? supplyAirPZone : 4321);
        QCOMPARE(ControlBlockKnown, loaded ? 1 : 0);
        if (loaded)
            QCOMPARE(fieldNamed("Supply Air P-zone")->text(), QStringLiteral("%1 m3/h").arg(supplyAirPZone));
    }

    // The rows break the file in different ways: wrong content under an unchanged check word, a
    // wrong length, a value out of range under a correct check word, and no file at all. Only the
    // last is a reading error; the others are format errors.
    void load_refusesAFileThatIsNotAControlsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        int32_t values[ValuesPerBlock] = {};
        values[5] = 1;
        QByteArray tampered = EncodeControls(values);
        // Byte 20 is the first of the four bytes of value 5. Changing it after encoding leaves the
        // check word as it was for the old value.
        tampered[4 * 5] = 2;
        QTest::newRow("a value changed") << tampered << "ERROR: File not in correct format!";
        // One byte short of the full 804.
        QTest::newRow("too short") << EncodeControls(values).left(803) << "ERROR: File not in correct format!";
        values[7] = 70000; // the check word holds, but no frame can carry the value
        QTest::newRow("a value beyond 16 bits") << EncodeControls(values) << "ERROR: File not in correct format!";
        QTest::newRow("missing") << QByteArray() << "ERROR: Cannot read file.";
    }

    // A refused file must not be loaded in part: after the error all 200 values still have to be
    // the 42 set beforehand.
    void load_refusesAFileThatIsNotAControlsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("bad.ctl"));
        // An empty content stands for the missing file: nothing is written, so the chosen path
        // does not exist.
        if (!content.isEmpty())
            writeAll(path, content);
        for (int i = 0; i < 200; ++i)
            ParamValues[i] = DeviceValues[i] = 42; // as read: nothing to ask about first
        script.fileChoices = {path};
        Form1->BitBtnLoad->click();
        QCOMPARE(script.errors, QStringList{error});
        QVERIFY(std::all_of(ParamValues, ParamValues + 200, [](int32_t v) { return v == 42; }));
    }

    void saves_ontoAPathThatCannotBeCreated_saySo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("Save") << "BitBtnSave" << "unit.ctl";
        QTest::newRow("EXCEL") << "BitBtnExcel" << "sheet.CSV";
    }

    // The folder in the path is never made, so the file cannot be created. Both commands must
    // report this with the same message, and the path in the details is in the platform's own
    // notation.
    void saves_ontoAPathThatCannotBeCreated_saySo()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("no such folder/") + name);
        const QString reason = saveFailureReason(path, QStringLiteral("No such file or directory"));
        script.fileChoices = {path};
        Form1->findChild<QPushButton*>(button)->click();
        QCOMPARE(script.errors, QStringList{"ERROR: Cannot write to file."});
        // The box names the file and the system's reason.
        QCOMPARE(script.errorDetails, QStringList{QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason});
    }

    // A save that breaks off halfway must not cost the user the previous file. The old content has
    // to survive whole, and the unfinished new file must not remain beside it.
    void save_thatFailsWhileWriting_keepsTheOldFile_andSaysSo()
    {
#ifndef Q_OS_UNIX
        QSKIP("A full disk is made with the file size limit of POSIX systems.");
#else
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("unit.ctl"));
        writeAll(path, "the settings of yesterday");
        script.fileChoices = {path};
        {
            // The limit is confined to this block, so that it covers the click and not the checks
            // after it. Writing stops at 100 bytes, which is where the "100 of 804" in the message
            // comes from.
            const FileSizeLimit fullDisk(100);
            Form1->BitBtnSave->click();
        }
        QCOMPARE(script.errors, QStringList{"ERROR: Cannot write to file."});
        QCOMPARE(script.errorDetails,
                 QStringList{path + QStringLiteral("\nOnly 100 of 804 bytes could be written; the disk may be full.")});
        QCOMPARE(readAll(path), QByteArray("the settings of yesterday"));
        QCOMPARE(dir().entryList(QDir::Files), QStringList{"unit.ctl"}); // no temporary left
#endif
    }

    // A name typed without a type gets the dialog's type; its filters offer that type first.
    void saves_addTheFileType_toANameTypedWithoutOne_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("filters");
        const QStringList controls{"Controls files (*.ctl)", "All files (*)"};
        const QStringList sheets{"CSV Excel (*.CSV)", "All files (*)"};
        QTest::newRow("Save, no type") << "BitBtnSave" << "unit" << "unit.ctl" << controls;
        // The part after the last dot does not always count as a type: "visit 16.12" still gets
        // ".ctl", while "unit.bak" keeps its own ending.
        QTest::newRow("Save, a date is no type") << "BitBtnSave" << "visit 16.12" << "visit 16.12.ctl" << controls;
        QTest::newRow("Save, own type kept") << "BitBtnSave" << "unit.bak" << "unit.bak" << controls;
        QTest::newRow("EXCEL, no type") << "BitBtnExcel" << "sheet" << "sheet.CSV" << sheets;
        QTest::newRow("EXCEL, own type kept") << "BitBtnExcel" << "sheet.txt" << "sheet.txt" << sheets;
    }

    // The written name is checked through the folder's listing, which also shows that no second
    // file appeared under the name as typed.
    void saves_addTheFileType_toANameTypedWithoutOne()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QStringList, filters);
        ScriptedDialogs script;
        script.fileChoices = {dir().filePath(typed)};
        Form1->findChild<QPushButton*>(button)->click();
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(dir().entryList(QDir::Files), QStringList{written});
        QCOMPARE(NameFilters(script.fileDialogs.back().filter), filters);
        // The folder was empty, so adding the type cannot hit an existing file and there is
        // nothing to ask.
        QVERIFY(script.questions.isEmpty());
    }

    // The dialog asked about "unit"; "unit.ctl" is another file, so it is asked about here.
    void save_whoseAddedTypeNamesAFileThatExists_asksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK replaces it") << true;
        QTest::newRow("Cancel keeps it") << false;
    }

    void save_whoseAddedTypeNamesAFileThatExists_asksFirst()
    {
        QFETCH(bool, answer);
        ScriptedDialogs script;
        const QString existing = dir().filePath(QStringLiteral("unit.ctl"));
        writeAll(existing, "yesterday's settings");
        script.fileChoices = {dir().filePath(QStringLiteral("unit"))};
        script.answers = {answer};
        Form1->BitBtnSave->click();
        QCOMPARE(script.questions.size(), 1);
        QVERIFY2(script.questions[0].startsWith("Warning: ") && script.questions[0].endsWith("unit.ctl already exists. Replace it?"),
                 qPrintable(script.questions[0]));
        // The size tells which content is there: 804 bytes for a newly saved file, 20 for the text
        // "yesterday's settings".
        QCOMPARE(readAll(existing).size(), answer ? 804 : 20);
        QCOMPARE(dir().entryList(QDir::Files), QStringList{"unit.ctl"});
    }

    // Save and Load of controls share a folder, the sheets another.
    void fileDialogs_startInTheFolderOfTheLastFileOfTheirKind()
    {
        ScriptedDialogs script;
        QVERIFY(dir().mkdir(QStringLiteral("controls")));
        QVERIFY(dir().mkdir(QStringLiteral("sheets")));
        script.fileChoices = {dir().filePath(QStringLiteral("controls/unit"))};
        Form1->BitBtnSave->click();
        script.fileChoices = {dir().filePath(QStringLiteral("sheets/unit"))};
        Form1->BitBtnExcel->click();
        // The names given above are used up by now, so this dialog and the next end as cancelled.
        // They still record the folder they started in.
        Form1->BitBtnLoad->click(); // cancelled
        Form1->BitBtnExcel->click(); // cancelled
        QCOMPARE(script.fileDialogs.size(), std::size_t{4});
        QCOMPARE(script.fileDialogFolders[2], dir().filePath(QStringLiteral("controls")));
        QCOMPARE(script.fileDialogFolders[3], dir().filePath(QStringLiteral("sheets")));
        QCOMPARE(FileDialogFolder(QStringLiteral("controls")), dir().filePath(QStringLiteral("controls")));
        // A folder that is gone is not offered: the dialog starts where the platform starts it.
        QVERIFY(QDir(dir().filePath(QStringLiteral("sheets"))).removeRecursively());
        Form1->BitBtnExcel->click();
        QCOMPARE(script.fileDialogFolders.back(), QString());
    }

    void cancelledDialogs_stillCloseThePanel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save") << "BitBtnSave";
        QTest::newRow("Load") << "BitBtnLoad";
        QTest::newRow("EXCEL") << "BitBtnExcel";
    }

    // The panel closes when the command starts, whatever becomes of the dialog. Apart from that a
    // cancel must change nothing: no error, no file, and the value stays 10.
    void cancelledDialogs_stillCloseThePanel()
    {
        QFETCH(QString, button);
        ScriptedDialogs script; // no file chosen: the dialog is cancelled
        ParamValues[ParamId::SupplyAirSetpoints[0]] = 10;
        Form1->findChild<QPushButton*>(button)->click();
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 10);
        QVERIFY(dir().isEmpty());
    }

    void excel_writesTheSheetThroughTheCsvDialog()
    {
        ScriptedDialogs script;
        ParamValues[ParamId::SupplyAirSetpoints[0]] = 5000;
        script.fileChoices = {dir().filePath(QStringLiteral("sheet"))};
        Form1->BitBtnExcel->click();
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(script.fileDialogs.back().title, QStringLiteral("Save controls to Excel:"));
        // The filter is given as caption and pattern with a bar between them; the list the user
        // sees, with "All files" added, is checked in the test of the file types.
        QCOMPARE(script.fileDialogs.back().filter, QStringLiteral("CSV Excel|*.CSV"));
        QCOMPARE(script.fileDialogs.back().defaultSuffix, QStringLiteral("CSV"));
        // The file must match the generated text byte for byte. The next check pins one row of
        // that text, with its quotes, unit and CRLF line end, so that the comparison does not rest
        // on the generator alone.
        QCOMPARE(readAll(dir().filePath(QStringLiteral("sheet.CSV"))), SpreadsheetText());
        QVERIFY(SpreadsheetText().contains("\"M02-01\",\"Supply air 1\",\"5000 m3/h\"\r\n"));
    }

private:
    // Usable only between init() and cleanup(), since outside them there is no folder to point to.
    QDir dir() const { return QDir(tempDir->path()); }
    std::unique_ptr<QTemporaryDir> tempDir;
};

#include "FileCommandsTest.moc"

// The class has no header, so other code gets the test through this function. The caller receives
// a new object.
QObject* newFileCommandsTest() { return new FileCommandsTest; }
