/*
 * Starts each program as a separate process and checks how it ended, its exit code and what it
 * printed. A data row gives the program, its arguments, the expected code and fragments of text;
 * the test function runs once for each row. The expected code also selects the stream that is
 * searched, so a message on the wrong stream fails the row.
 */
#include "TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTest>

// The command line of both programs, run as the engineer runs them. No display is given:
// a program that opened a window, or so much as started Qt's GUI, would fail instead.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void programs_answerTheirCommandLine_withoutAWindow_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("printed"); // on standard output for 0, else on standard error
        // The build has to define both program macros as string literals, since QStringLiteral
        // accepts nothing else.
        const QString desk = QStringLiteral(VENTDESK_PROGRAM);
        const QString flash = QStringLiteral(VENTFLASH_PROGRAM);
        // The files as the system writes their names; Windows has no ports folder.
#ifdef Q_OS_WIN
        const QString ports = QStringLiteral("port n is COMn");
#else
        const QString ports = QStringLiteral("ventrova/ports");
#endif
        const QStringList deskHelp{"Ventrova XL Control Center v3.04", "-h, --help",
                                   QDir::toNativeSeparators(QStringLiteral("ventrova/ventdesk.ini")),
                                   QDir::toNativeSeparators(QStringLiteral("ventrova/recovery.LOG")), ports};
        QTest::newRow("ventdesk --help") << desk << QStringList{"--help"} << 0 << deskHelp;
        // The value "offscreen" must not be reported as a stray argument, as "unit.ctl" is below.
        QTest::newRow("ventdesk -h after a Qt option") << desk << QStringList{"-platform", "offscreen", "-h"} << 0 << deskHelp;
        QTest::newRow("ventdesk, unknown option")
            << desk << QStringList{"--verify"} << 2 << QStringList{"ventdesk: unknown option '--verify'"};
        QTest::newRow("ventdesk, an argument") << desk << QStringList{"unit.ctl"} << 2 << QStringList{"'unit.ctl'"};
        // Help wins even after an option that would otherwise end with code 2.
        QTest::newRow("ventdesk, help after a wrong option") << desk << QStringList{"--x", "--help"} << 0 << deskHelp;
#ifdef Q_OS_WIN
        const QStringList flashSettings{"\\default.ini"};
#else
        // An installed ventflash cannot write beside itself: the user's folder is named too.
        const QStringList flashSettings{"/default.ini where it can be written, else ", "ventrova/ventflash/default.ini"};
#endif
        // The + binds tighter than <<, so the joined list fills the single "printed" column.
        QTest::newRow("ventflash --help")
            << flash << QStringList{"--help"} << 0
            << QStringList{"Ventrova XL Uploader v2.00", "-h, --help", ports} + flashSettings;
        QTest::newRow("ventflash, unknown option")
            << flash << QStringList{"-port", "3"} << 2 << QStringList{"ventflash: unknown option '-port'"};
    }

    void programs_answerTheirCommandLine_withoutAWindow()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, printed);
        QProcess process;
        // The rest of the environment is kept, as the programs may need its paths to start.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // With no DISPLAY the xcb plugin cannot connect, so a program that starts the GUI on it
        // aborts. Setting it here also overrides a platform inherited from the test's own
        // environment.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // This is false both when the program cannot be started and when it still runs after 30
        // seconds.
        QVERIFY2(process.waitForFinished(30000), qPrintable(program));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QString out = QString::fromLocal8Bit(exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError());
        // Fragments are matched anywhere and in any order, so the wording around them may change.
        for (const QString& text : printed)
            QVERIFY2(out.contains(text), qPrintable(QStringLiteral("'%1' not in:\n%2").arg(text, out)));
    }
};

int main(int argc, char** argv) { return runTestClasses<CommandLineTest>(argc, argv); }

#include "CommandLineTest.moc"
