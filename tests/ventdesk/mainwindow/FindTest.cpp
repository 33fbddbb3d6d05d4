#include "ComPort.h"
#include "DeviceLink.h"
#include "FrameBytes.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "SerialPorts.h"
#include "TestMain.h"
#include "UpDown.h"
#include "ValueNews.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// "Find" on the main window's own line, ticked by hand: a silent port, then one that
// answers, whose device a port number may name already.
class FindTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        QVERIFY(folder.isValid());
        device = folder.filePath(QStringLiteral("pts-7")); // stands in for the controller's device node
        QFile node(device);
        QVERIFY(node.open(QIODevice::WriteOnly));
    }
    void cleanup()
    {
        stopWindows();
        for (int number : {1, 3})
            QFile::remove(PortLinkPath(number));
#ifndef Q_OS_WIN
        pointFreePortsAtNothing();
#endif
    }

    // The port that the number names now is tried first.
    void find_runsOnTheLinksTicks_andKeepsOneNumberPerDevice_data()
    {
        QTest::addColumn<int>("linkedBefore"); // the number whose COMn names the device before; 0: none
        QTest::addColumn<bool>("answer");      // to the question of replacing port 1's link
        QTest::addColumn<QStringList>("box");
        QTest::addColumn<int>("numberAfter");
        QTest::addColumn<bool>("deviceChanged");
#ifdef Q_OS_WIN
        // Windows names every port COMn itself: COMn is always port n, and nothing is tied.
        const QString silent = QStringLiteral("Find: COM2: no answer within 1 s");
        QTest::newRow("another number names it")
            << 3 << false
            << QStringList{silent, "COM3: answered with a process reply",
                           "Port 3 names COM3 already: the number moved from 1 to 3."}
            << 3 << true;
        QTest::newRow("this number names it")
            << 1 << false << QStringList{"Find: COM1: answered with a process reply", "Port 1 names COM1 already."} << 1
            << false;
#else
        const QString silent = QStringLiteral("Find: ttyS0: no answer within 1 s");
        const QString answered = QStringLiteral("pts/7 (linked as COM3): answered with a process reply");
        QTest::newRow("another number names it")
            << 3 << false << QStringList{silent, answered, "Port 3 names pts/7 already: the number moved from 1 to 3."} << 3
            << true;
        QTest::newRow("this number names it")
            << 1 << false << QStringList{"Find: " + answered, "Port 1 names pts/7 already."} << 1 << false;
        QTest::newRow("none names it, tied") << 0 << true << QStringList{silent, answered, "Port 1 now names pts/7."} << 1
                                             << true;
        QTest::newRow("none names it, kept")
            << 0 << false << QStringList{silent, answered, "Port 1 was left as it was."} << 1 << false;
#endif
    }
    void find_runsOnTheLinksTicks_andKeepsOneNumberPerDevice()
    {
        QFETCH(int, linkedBefore);
        QFETCH(bool, answer);
        QFETCH(QStringList, box);
        QFETCH(int, numberAfter);
        QFETCH(bool, deviceChanged);
#ifdef Q_OS_WIN
        device = QStringLiteral("COM%1").arg(linkedBefore);
        Form1->findPorts = [&] {
            return QList<SerialPortEntry>{{"COM2", "COM2", {}, {}, {}, {}, {}}, {device, device, {}, {}, {}, {}, {}}};
        };
#else
        if (linkedBefore != 0) {
            QFile::remove(PortLinkPath(linkedBefore));
            QVERIFY(QFile::link(device, PortLinkPath(linkedBefore)));
        }
        Form1->findPorts = [&] {
            return QList<SerialPortEntry>{{"/dev/silent", "ttyS0", {}, {}, {}, {}, {}},
                                          {device, "pts/7", "linked as COM3", {}, {}, {}, {}}};
        };
#endif
        FakeSerialLine& line = windowsLine();
        QVERIFY(line.isOpen());
        const QByteArray request = toBytes(BuildRequest(ProcessRequestCode));
        ScriptedDialogs script;
        script.answers = {answer};
        QSignalSpy changes(&News(), &ValueNews::deviceChanged);

        Form1->ButtonFind->setFocus();
        QTest::keyClick(Form1->ButtonFind, Qt::Key_Space);
        QCOMPARE(Form1->LabelInfo->text(), QString::fromUtf8(SearchingText));
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed")); // port 1 is given over to the search
        // The window stays live; only what would disturb the search is held.
        QVERIFY(Form1->isEnabled());
        for (QWidget* held : std::initializer_list<QWidget*>{Form1->ButtonFind, Form1->ButtonPorts, Form1->UpDown1,
                                                             Form1->BitBtnHaal, Form1->BitBtnZend})
            QVERIFY2(!held->isEnabled(), qPrintable(held->objectName()));
        // Each port opened in its turn on the window's own line gets one request; the
        // device answers its own.
        QStringList asked;
        for (int tick = 0; tick < 30; ++tick) {
            Form1->Timer1Timer();
            if (line.devicePathSet.isEmpty())
                break;
            const QByteArray written = line.takeWritten();
            if (written.isEmpty())
                continue;
            QCOMPARE(written, request);
            asked << line.devicePathSet;
            if (line.devicePathSet == device)
                line.inject(frameBytes(ProcessReply, FrameValues{}));
        }
        QCOMPARE(asked.size(), box.size() - 1);
        QCOMPARE(asked.last(), device);
        // The tick that took the reply polls port 1 again.
        QVERIFY(line.devicePathSet.isEmpty());
        QCOMPARE(line.portNumberSet, 1);
        QCOMPARE(line.takeWritten(), request);
        QCOMPARE(Form1->LabelInfo->text(), QString(ReadingProcessText));
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Open"));
        QCOMPARE(changes.count(), 0);

        QTRY_COMPARE(script.errors.size(), 1);
        QStringList shown = script.errors[0].split(QLatin1Char('\n'));
        const QString took = shown.takeLast();
        QVERIFY2(QRegularExpression(QStringLiteral("^The search took \\d+\\.\\d s\\.$")).match(took).hasMatch(), qPrintable(took));
        QCOMPARE(shown, box);
        QCOMPARE(Form1->UpDown1->position(), numberAfter);
        QCOMPARE(line.portNumberSet, numberAfter);
        QCOMPARE(changes.count(), deviceChanged ? 1 : 0);
        QCOMPARE(NumberNaming(device, 16), linkedBefore != 0 ? linkedBefore : answer ? 1 : 0);
        for (QWidget* free : std::initializer_list<QWidget*>{Form1->ButtonFind, Form1->ButtonPorts, Form1->UpDown1})
            QVERIFY2(free->isEnabled(), qPrintable(free->objectName()));
        QCOMPARE(QApplication::focusWidget(), Form1->ButtonFind); // the keyboard is where the engineer left it
    }

private:
    QTemporaryDir folder;
    QString device;
};

QObject* newFindTest() { return new FindTest; }

#include "FindTest.moc"
