#include "ControlsFile.h"
#include "EditPanel.h"
#include "MainWindowFixture.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "ScriptedDialogs.h"
#include "SpreadsheetExport.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// The file formats alone, without a window.
class ControlsCodecTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_restoresEveryValueBitForBit()
    {
        int32_t values[ControlsFileValues];
        for (int i = 0; i < ControlsFileValues; ++i)
            values[i] = static_cast<int32_t>(0x9E3779B9u * static_cast<uint32_t>(i + 1)); // negatives too
        values[0] = INT32_MIN;
        values[199] = INT32_MAX;
        int32_t back[ControlsFileValues] = {};
        QVERIFY(DecodeControls(EncodeControls(values), back));
        QVERIFY(std::equal(std::begin(values), std::end(values), std::begin(back)));
    }

    void allZero_isZeroBytesAndTheCheckBase()
    {
        const int32_t zero[ControlsFileValues] = {};
        const QByteArray bytes = EncodeControls(zero);
        QCOMPARE(bytes.size(), 804);
        QCOMPARE(bytes.left(800), QByteArray(800, '\0'));
        QCOMPARE(qFromLittleEndian<uint32_t>(bytes.constData() + 800), ControlsCheckBase);
    }

    void littleEndianLayout()
    {
        int32_t values[ControlsFileValues] = {};
        values[1] = -2;
        const QByteArray bytes = EncodeControls(values);
        QCOMPARE(bytes.mid(4, 4), QByteArray("\xFE\xFF\xFF\xFF", 4));
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        int32_t values[ControlsFileValues];
        for (int i = 0; i < ControlsFileValues; ++i)
            values[i] = i * 3 - 100;
        const QByteArray good = EncodeControls(values);
        QByteArray changed = good;
        changed[4 * 17] = static_cast<char>(changed[4 * 17] + 1);
        QByteArray swapped = good;
        for (int b = 0; b < 4; ++b)
            std::swap(swapped[4 * 3 + b], swapped[4 * 150 + b]);
        QTest::newRow("as saved") << good << true;
        QTest::newRow("one value changed") << changed << false;
        QTest::newRow("two values swapped: the sum holds") << swapped << true;
        QTest::newRow("longer: the rest is ignored") << good + QByteArray(100, 'x') << true;
        QTest::newRow("one byte short") << good.left(803) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("check word broken") << good.left(800) + QByteArray(4, '\0') << false;
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        int32_t values[ControlsFileValues];
        std::fill(std::begin(values), std::end(values), 7);
        QCOMPARE(DecodeControls(bytes, values), accepted);
        if (!accepted)
            QVERIFY(std::all_of(std::begin(values), std::end(values), [](int32_t v) { return v == 7; }));
    }
};

// The Save, Load and EXCEL buttons of the main window.
class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        tempDir = std::make_unique<QTemporaryDir>();
        QVERIFY(tempDir->isValid());
        // The editing panel is open on "Supply air 1" before every command.
        Form1->PageControl1->setCurrentIndex(PageOfMenu(2));
        fieldNamed("Supply air 1")->setFocus(Qt::MouseFocusReason);
        QCOMPARE(EditSelection, slotNamed("Supply air 1"));
    }
    void cleanup()
    {
        stopWindows();
        tempDir.reset();
    }

    void save_thenLoad_restoresTheControls_andShowsThemChanged()
    {
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("unit.ctl"));
        ParamValues[1] = 5000;
        ParamValues[150] = -77; // no page shows id 150
        ParamValues[12] = 100000; // beyond a frame's range, as an old file may hold
        script.fileChoices = {path};
        Form1->BitBtnSave->click();
        QCOMPARE(EditSelection, -1);
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(script.fileDialogs.back().title, QStringLiteral("Save controls:"));
        QVERIFY(script.fileDialogs.back().promptOverwrite);
        QCOMPARE(readAll(path).size(), 804);

        std::fill(ParamValues, ParamValues + 200, 0);
        ParamValues[300] = 9; // the process block is not in the file
        script.fileChoices = {path};
        Form1->BitBtnLoad->click();
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(script.fileDialogs.back().title, QStringLiteral("Get controls:"));
        QCOMPARE(ParamValues[1], 5000);
        QCOMPARE(ParamValues[150], -77);
        QCOMPARE(ParamValues[12], 100000); // taken as it is, outside the row's limits
        QCOMPARE(ParamValues[300], 9);
        QCOMPARE(fieldNamed("Supply air 1")->text(), QStringLiteral("5000 m3/h"));
        QCOMPARE(fieldNamed("Supply Air P-zone")->text(), QStringLiteral("100000 m3/h"));
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(192, 112, 112)); // changed, not confirmed
        QCOMPARE(DeviceValues[1], 0);
    }

    void load_refusesAFileThatIsNotAControlsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        int32_t values[ControlsFileValues] = {};
        values[5] = 1;
        QByteArray tampered = EncodeControls(values);
        tampered[4 * 5] = 2;
        QTest::newRow("a value changed") << tampered << "ERROR: File not in correct format!";
        QTest::newRow("too short") << EncodeControls(values).left(803) << "ERROR: File not in correct format!";
        QTest::newRow("missing") << QByteArray() << "ERROR: Cannot read file.";
    }

    void load_refusesAFileThatIsNotAControlsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("bad.ctl"));
        if (!content.isEmpty())
            writeAll(path, content);
        for (int i = 0; i < 200; ++i)
            ParamValues[i] = 42;
        script.fileChoices = {path};
        Form1->BitBtnLoad->click();
        QCOMPARE(script.errors, QStringList{error});
        QVERIFY(std::all_of(ParamValues, ParamValues + 200, [](int32_t v) { return v == 42; }));
    }

    void save_ontoAPathThatCannotBeCreated_saysSo()
    {
        ScriptedDialogs script;
        script.fileChoices = {dir().filePath(QStringLiteral("no such folder/unit.ctl"))};
        Form1->BitBtnSave->click();
        QCOMPARE(script.errors, QStringList{"ERROR: Cannot write to file."});
    }

    void save_thatFailsWhileWriting_keepsTheOldFile_andSaysSo()
    {
        ScriptedDialogs script;
        const QString path = dir().filePath(QStringLiteral("unit.ctl"));
        writeAll(path, "the settings of yesterday");
        script.fileChoices = {path};
        {
            const FileSizeLimit fullDisk(100);
            Form1->BitBtnSave->click();
        }
        QCOMPARE(script.errors, QStringList{"ERROR: Cannot write to file."});
        QCOMPARE(readAll(path), QByteArray("the settings of yesterday"));
        QCOMPARE(dir().entryList(QDir::Files), QStringList{"unit.ctl"}); // no temporary left
    }

    void cancelledDialogs_stillCloseThePanel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save") << "BitBtnSave";
        QTest::newRow("Load") << "BitBtnLoad";
        QTest::newRow("EXCEL") << "BitBtnExcel";
    }

    void cancelledDialogs_stillCloseThePanel()
    {
        QFETCH(QString, button);
        ScriptedDialogs script; // no file chosen: the dialog is cancelled
        ParamValues[1] = 10;
        Form1->findChild<QPushButton*>(button)->click();
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(ParamValues[1], 10);
        QVERIFY(dir().isEmpty());
    }

    void excel_writesEveryPageRow_asTheFixtureShows()
    {
        ScriptedDialogs script;
        ParamValues[256] = -5;
        ParamValues[365] = 42;
        ParamValues[364] = -17;
        ParamValues[1] = 5000;
        ParamValues[92] = 7;       // beyond its choice list
        ParamValues[67] = -123;
        ParamValues[72] = 300;
        ParamValues[451] = 1;
        ParamValues[367] = 1520;   // 29 February 2016
        ParamValues[117] = 75;
        ParamValues[143] = 1;      // a choice with commas
        ParamValues[452] = 302;
        script.fileChoices = {dir().filePath(QStringLiteral("sheet"))};
        Form1->BitBtnExcel->click();
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(script.fileDialogs.back().title, QStringLiteral("Save controls to Excel:"));
        QCOMPARE(script.fileDialogs.back().filter, QStringLiteral("CSV Excel|*.CSV"));
        const QByteArray sheet = readAll(dir().filePath(QStringLiteral("sheet.CSV")));

        QList<QByteArray> lines = sheet.split('\n');
        QCOMPARE(lines.takeLast(), QByteArray()); // the last line ends with CR LF too
        QCOMPARE(lines.size(), 216);
        QByteArray chosen;
        for (const QByteArray& line : lines) {
            QVERIFY2(line.endsWith('\r') && line.startsWith("\"M") && line.count('"') == 6, line);
            for (const char* code : {"\"M01-01\"", "\"M01-16\"", "\"M01-17\"", "\"M02-01\"", "\"M02-10\"",
                                     "\"M10-02\"", "\"M10-15\"", "\"M20-98\"", "\"M60-01\"", "\"M60-02\"",
                                     "\"M60-11\"", "\"M70-10\"", "\"M70-11\"", "\"M80-02\"", "\"M99-04\""})
                if (line.startsWith(code))
                    chosen += line + '\n';
        }
        QCOMPARE(chosen, readAll(QFINDTESTDATA("fixtures/export-chosen-rows.csv")));
        QVERIFY(lines.first().startsWith("\"M01-01\""));
        QVERIFY(lines.last().startsWith("\"M99-04\""));

        script.fileChoices = {dir().filePath(QStringLiteral("again.CSV"))};
        Form1->BitBtnExcel->click();
        QCOMPARE(readAll(dir().filePath(QStringLiteral("again.CSV"))), sheet);
    }

    void excel_ontoAPathThatCannotBeCreated_saysSo()
    {
        ScriptedDialogs script;
        script.fileChoices = {dir().filePath(QStringLiteral("no such folder/sheet.CSV"))};
        Form1->BitBtnExcel->click();
        QCOMPARE(script.errors, QStringList{"ERROR: Cannot write to file."});
    }

private:
    QDir dir() const { return QDir(tempDir->path()); }
    std::unique_ptr<QTemporaryDir> tempDir;
};

#include "ControlsFilesTest.moc"

int main(int argc, char** argv) { return runTestClasses<ControlsCodecTest, FileCommandsTest>(argc, argv); }
