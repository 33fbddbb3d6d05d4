// The port list and the COMn links it makes, against real pseudo-terminals linked in a
// ports folder of the test's own.
#include "PortListDialog.h"
#include "PortPicker.h"
#include "PseudoTerminal.h"
#include "ScriptedDialogs.h"
#include "SerialPorts.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// What already stands at the COM5 path when the call under test runs. The data rows choose a
// value, the switch in the test body builds it on disk.
enum class Before { Nothing, LinkToDevice, LinkToOther, DanglingLink, File, Folder };

} // namespace

class SerialPortsTest : public QObject {
    Q_OBJECT
private slots:
    // The variable has to point at the new folder before linkAsPort runs, because the ports folder
    // is found through it. In the other order the links would land among the user's real ones.
    void init()
    {
        config = std::make_unique<QTemporaryDir>();
        // An unset variable reads as an empty array. cleanup then puts it back as empty, which the
        // XDG rules treat the same as unset.
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
        QString error;
        for (PseudoTerminal* pty : {&a, &b})
            QVERIFY2(pty->open(&error), qPrintable(error));
        // The tests count on this pairing: COM1 names a, COM2 names b, and the other numbers start
        // out free.
        QVERIFY2(a.linkAsPort(1, &error), qPrintable(error));
        QVERIFY2(b.linkAsPort(2, &error), qPrintable(error));
    }
    // Qt Test calls this after a failed test as well, so the changed environment does not reach
    // the next one. The variable is restored before the folder it named is deleted.
    void cleanup()
    {
        a.close();
        b.close();
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        config.reset();
    }

    // The file and folder rows give consent on purpose: consent covers moving a link, not removing
    // something that is no link. The last column is checked apart from the result, so a result of
    // Linked without a moved link would still fail.
    void linkPortNumber_replacesOnlyAnotherLinkAndOnlyWithConsent_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<PortLinkResult>("expected");
        QTest::addColumn<bool>("pointsAtDevice");
        QTest::newRow("no COM5 yet") << Before::Nothing << false << PortLinkResult::Linked << true;
        QTest::newRow("already the device") << Before::LinkToDevice << false << PortLinkResult::AlreadyLinked << true;
        QTest::newRow("another device, kept") << Before::LinkToOther << false << PortLinkResult::LinkedElsewhere << false;
        QTest::newRow("another device, replaced") << Before::LinkToOther << true << PortLinkResult::Linked << true;
        // A dangling link must not pass for a free number. A plain existence check follows the
        // link and reports nothing there, yet the expected result is the same as for a link to
        // another device.
        QTest::newRow("a link to nothing, kept") << Before::DanglingLink << false << PortLinkResult::LinkedElsewhere << false;
        QTest::newRow("a file, never touched") << Before::File << true << PortLinkResult::NotALink << false;
        QTest::newRow("a folder, never touched") << Before::Folder << true << PortLinkResult::NotALink << false;
    }
    void linkPortNumber_replacesOnlyAnotherLinkAndOnlyWithConsent()
    {
        QFETCH(Before, before);
        QFETCH(bool, consent);
        QFETCH(PortLinkResult, expected);
        QFETCH(bool, pointsAtDevice);
        const QString link = PortLinkPath(5);
        switch (before) {
        case Before::Nothing:
            break;
        case Before::LinkToDevice:
            QVERIFY(QFile::link(b.hostPath(), link));
            break;
        case Before::LinkToOther:
            QVERIFY(QFile::link(a.hostPath(), link));
            break;
        case Before::DanglingLink:
            QVERIFY(QFile::link(config->path() + "/gone", link));
            break;
        // The braces end the life of the QFile before the call under test, which closes it and
        // puts the four bytes on disk. They are read back afterwards to show that the content
        // survived, not just the name.
        case Before::File: {
            QFile file(link);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
            break;
        }
        case Before::Folder:
            QVERIFY(QDir().mkpath(link));
            break;
        }

        QCOMPARE(LinkPortNumber(5, b.hostPath(), consent), expected);
        // canonicalFilePath follows the link to its end and returns an empty string when the
        // target is missing. A kept dangling link therefore compares unequal to b, just as a link
        // to a does.
        QCOMPARE(QFileInfo(link).canonicalFilePath() == b.hostPath(), pointsAtDevice);
        if (before == Before::File) {
            QFile file(link);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("mine"));
        }
        // Nothing may stay behind under the neighbouring .new name, whatever the result was.
        // exists() follows links, but b is still open here, so a leftover link to it would be
        // noticed.
        QVERIFY(!QFileInfo::exists(link + ".new"));
    }

    // The folders a pick makes hold the links to the engineer's devices: the user's alone.
    void linkPortNumber_makesItsFoldersForTheUserAlone()
    {
        // This folder does not exist yet, so LinkPortNumber has to make each level itself. Under
        // the folder from init the levels are already there, and their permissions would say
        // nothing about this call.
        const QString home = config->filePath(QStringLiteral("fresh"));
        qputenv("XDG_CONFIG_HOME", home.toLocal8Bit());
        QCOMPARE(LinkPortNumber(5, b.hostPath(), false), PortLinkResult::Linked);
        QVERIFY(isPrivate(home + QStringLiteral("/ventrova")));
        QVERIFY(isPrivate(home + QStringLiteral("/ventrova/ports")));
    }

    void knownPorts_holdTheLinkedPseudoTerminals_andMarkWhatTheNumberNames()
    {
        // EntryNamedBy gives a position in this very list, or -1 when no entry is named by the
        // number. Both positions are checked before they are used as indexes below.
        const QList<SerialPortEntry> ports = KnownSerialPorts();
        const int atA = EntryNamedBy(1, ports);
        const int atB = EntryNamedBy(2, ports);
        QVERIFY(atA >= 0 && atB >= 0 && atA != atB);
        QCOMPARE(ports[atA].device, a.hostPath());
        QCOMPARE(ports[atA].description, QStringLiteral("linked as COM1"));
        // Dropping five characters removes "/dev/", so "/dev/pts/3" is expected as "pts/3".
        QCOMPARE(ports[atA].systemName, a.hostPath().mid(5)); // pts/N
        QCOMPARE(EntryNamedBy(7, ports), -1); // names /dev/ttyS6, which no system here reports as a port
        QCOMPARE(EntryNamedBy(0, ports), -1);
    }

    // The engineer opens the list for port 1, which names pseudo-terminal a, and picks b.
    void pick_movesTheLinkAfterAsking_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void pick_movesTheLinkAfterAsking()
    {
        QFETCH(bool, answer);
        ScriptedDialogs script;
        // The scripted choice is a row position, not a device, so it is looked up in a list taken
        // just before the pick. It stays right as long as both listings have the same order, which
        // holds while no port comes or goes in between.
        const int atB = EntryNamedBy(2, KnownSerialPorts());
        script.portChoices.push_back(atB);
        script.answers.push_back(answer);

        // The return value is the port number whose link now names the picked device, or 0 when
        // the engineer backed out.
        QCOMPARE(PickPortFor(nullptr, 1, 16), answer ? 1 : 0);

        QCOMPARE(script.portLists.size(), 1);
        // The marked row must be the device that COM1 names before the pick, which is a, and not
        // the row chosen by the script. The size check above keeps the index 0 valid.
        QCOMPARE(script.portLists[0][script.markedPorts[0]].device, a.hostPath());
        QCOMPARE(script.questions, QStringList{QStringLiteral("Warning: COM1 names %1 now.\nMake it name %2 instead?")
                                                    .arg(a.hostPath(), b.hostPath())});
        // Cancel has to leave the link on a; a link moved before the question was answered would
        // show up here.
        QCOMPARE(QFileInfo(PortLinkPath(1)).canonicalFilePath(), answer ? b.hostPath() : a.hostPath());
        QVERIFY(script.errors.isEmpty());
    }

    void pick_ofAFreeNumberLinksWithoutAQuestion_andCancelChangesNothing()
    {
        ScriptedDialogs script;
        script.portChoices.push_back(EntryNamedBy(2, KnownSerialPorts()));
        QCOMPARE(PickPortFor(nullptr, 4, 16), 4);
        QCOMPARE(QFileInfo(PortLinkPath(4)).canonicalFilePath(), b.hostPath());
        // No device is named by COM4 before the pick, so the list opens without a marked row,
        // recorded as -1.
        QCOMPARE(script.markedPorts, QList<int>{-1});
        QCOMPARE(PickPortFor(nullptr, 3, 16), 0); // no choice scripted: the list was cancelled
        // isSymLink looks at the link itself, so even a link to nothing would be caught here,
        // where exists() would miss it.
        QVERIFY(!QFileInfo(PortLinkPath(3)).isSymLink());
        QVERIFY(script.questions.isEmpty() && script.errors.isEmpty());
    }

    void pick_overAFileSaysSoAndLeavesIt()
    {
        QFile file(PortLinkPath(6));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ScriptedDialogs script;
        // Row 0 exists because init linked two terminals. Which of them it is does not matter: the
        // plain file at COM6 stops the pick for either.
        script.portChoices.push_back(0);
        QCOMPARE(PickPortFor(nullptr, 6, 16), 0);
        QCOMPARE(script.errors, QStringList{QStringLiteral("ERROR: %1 is not a link; it was left as it is.").arg(PortLinkPath(6))});
        QVERIFY(!QFileInfo(PortLinkPath(6)).isSymLink());
    }

    // An instance part such as 5&1A2B3C4D&0&2 is made by Windows for a device that reports no
    // serial number, so it must come out empty. On the FTDI bus the channel letter is cut off:
    // DK0AB1CDA gives DK0AB1CD. The lower-case row shows that the case of the letters does not
    // matter.
    void deviceInstanceId_givesUsbIdsSerialAndBluetooth_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("vendor"); // -1: none
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("bluetooth");
        QTest::newRow("USB with serial") << "USB\\VID_0403&PID_6001\\A10K3XYZ" << 0x0403 << 0x6001 << "A10K3XYZ" << false;
        QTest::newRow("USB, serial made up") << "USB\\VID_067B&PID_2303\\5&1A2B3C4D&0&2" << 0x067b << 0x2303 << "" << false;
        QTest::newRow("FTDI bus, channel A") << "FTDIBUS\\VID_0403+PID_6015+DK0AB1CDA\\0000" << 0x0403 << 0x6015 << "DK0AB1CD" << false;
        QTest::newRow("composite interface") << "USB\\VID_2341&PID_0043&MI_00\\6&2F1B7A&0&0000" << 0x2341 << 0x0043 << "" << false;
        QTest::newRow("lower case") << "usb\\vid_10c4&pid_ea60\\0001" << 0x10c4 << 0xea60 << "0001" << false;
        QTest::newRow("Bluetooth") << "BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\\7&1C2D&0&0"
                                   << -1 << -1 << "" << true;
        QTest::newRow("on the board") << "ACPI\\PNP0501\\1" << -1 << -1 << "" << false;
        QTest::newRow("empty") << "" << -1 << -1 << "" << false;
    }
    void deviceInstanceId_givesUsbIdsSerialAndBluetooth()
    {
        QFETCH(QString, id);
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(QString, serial);
        QFETCH(bool, bluetooth);
        const DeviceIdFacts facts = ReadDeviceInstanceId(id);
        // Absent ids are turned into -1 so that one int column can hold both cases. The ids in the
        // rows are not negative, so the two cannot be confused.
        QCOMPARE(facts.vendorId ? int(*facts.vendorId) : -1, vendor);
        QCOMPARE(facts.productId ? int(*facts.productId) : -1, product);
        QCOMPARE(facts.serialNumber, serial);
        QCOMPARE(facts.bluetooth, bluetooth);
    }

    void dialog_showsEveryPortWithItsIds_andStartsOnTheMarkedOne()
    {
        // One port has every field filled, the other only its device and system name. The empty
        // braces leave its vendor and product without a value.
        const QList<SerialPortEntry> ports{
            {"/dev/ttyUSB0", "ttyUSB0", "FT232R USB UART", "FTDI", "A10K3XYZ", 0x0403, 0x6001},
            {"/dev/ttyS0", "ttyS0", "", "", "", {}, {}},
        };
        PortListDialog dialog(QStringLiteral("COM3"), ports, 1);
        QTreeWidget* list = dialog.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        const QTreeWidgetItem* usb = list->topLevelItem(0);
        // The second column is empty because this row is not the marked one; the name COM3 appears
        // only at row 1. The ids are shown as four hexadecimal digits each, so 0x0403 keeps its
        // leading zero.
        QCOMPARE((QStringList{usb->text(0), usb->text(1), usb->text(2), usb->text(3), usb->text(4), usb->text(5)}),
                 (QStringList{"ttyUSB0", "", "FT232R USB UART", "FTDI", "A10K3XYZ", "0403:6001"}));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("COM3"));
        QCOMPARE(dialog.chosen(), 1);
        // Up from row 1 must land on row 0. This shows that the keyboard focus row and the marked
        // row are the same, and that chosen() follows the keys.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(dialog.chosen(), 0);
        QTest::keyClick(list, Qt::Key_Return); // Enter takes the row
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

private:
    // Held by pointer so that init can make a new folder for each test and cleanup can delete it,
    // links included, before the next one starts.
    std::unique_ptr<QTemporaryDir> config;
    QByteArray savedConfigHome;
    PseudoTerminal a;
    PseudoTerminal b;
};

int main(int argc, char** argv) { return runTestClasses<SerialPortsTest>(argc, argv); }

#include "SerialPortsTest.moc"
