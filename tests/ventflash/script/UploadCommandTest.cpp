// ventflash run from a script against bootsim: the real program through QProcess,
// checking its exit code, its action log and progress line, and the flash it leaves.
#include "FlashTesting.h"
#include "TestMain.h"
#include "UploadCommand.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace flashtesting;

namespace {

// The simulator and the command line must name the same port. The expected text "Port 4:" further
// down spells the number out and must change with it.
constexpr int Port = 4;

// exitCode stays -1 when the program did not start, ran too long or crashed, so it cannot pass for
// the 0, 1 or 2 that the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end and blocks meanwhile, so a test that has to act during the upload
// starts its own QProcess.
Run ventflash(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // it needs no display
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    // Reading standard input ends at once instead of waiting for a terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(VENTFLASH_PROGRAM), arguments);
    // On a time-out the QProcess destructor kills the program, so it does not outlive this call.
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

// A file that cannot be opened reads as empty, which the comparison with the expected bytes then
// reports.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UploadCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QStringList upload(const QString& hex) const { return {"--port", QString::number(Port), "--write", hex}; }

private slots:
    // QTest calls this before each test function and each data row, so a row starts with an empty
    // directory and its own configuration path; the assignment deletes the directory of the row
    // before.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
        pointFreePortsAtNothing();
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("verify");
        QTest::newRow("write") << QStringList{"--port", "2", "--write", "a.hex"} << QString() << 19200 << true;
        QTest::newRow("rate, no verify") << QStringList{"--no-verify", "--write", "a.hex", "--baud", "115200", "--port", "2"}
                                         << QString() << 115200 << false;
        // The refused rate is still returned in baud, next to the message.
        QTest::newRow("a rate the box does not offer") << QStringList{"--port", "2", "--write", "a.hex", "--baud", "9600"}
                                                       << "--baud takes one of" << 9600 << true;
        QTest::newRow("no port") << QStringList{"--write", "a.hex"} << "--port N" << 19200 << true;
        QTest::newRow("port 0") << QStringList{"--port", "0", "--write", "a.hex"} << "port number" << 19200 << true;
        QTest::newRow("no file") << QStringList{"--port", "2", "--write"} << "--write takes a file" << 19200 << true;
        QTest::newRow("stray argument") << QStringList{"--port", "2", "--write", "a.hex", "b.hex"} << "unknown option 'b.hex'"
                                        << 19200 << true;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, wrong);
        QFETCH(int, baud);
        QFETCH(bool, verify);
        // Faulty arguments must count as an upload command too, or they would not get as far as
        // ReadUploadCommand and its message; adding --help takes them out again.
        QVERIFY(AsksForUploadCommand(arguments));
        QVERIFY(!AsksForUploadCommand(arguments + QStringList{"--help"}));
        const UploadCommand command = ReadUploadCommand(arguments);
        // Every string contains the empty one, so a row without an error needs a check of its own.
        if (wrong.isEmpty())
            QVERIFY2(command.wrong.isEmpty(), qPrintable(command.wrong));
        else
            QVERIFY2(command.wrong.contains(wrong), qPrintable(command.wrong));
        QCOMPARE(command.baud, baud);
        QCOMPARE(command.verify, verify);
    }

    void upload_leavesTheFileInFlash_exitZero_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("done"); // the last progress line
        QTest::addColumn<bool>("readBack");
        QTest::newRow("verified") << QStringList() << ", verified\n" << true;
        QTest::newRow("115200 baud, not verified") << QStringList{"--baud", "115200", "--no-verify"} << "The program is written but was not verified (--no-verify).\n" << false;
    }
    void upload_leavesTheFileInFlash_exitZero()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, done);
        QFETCH(bool, readBack);
        const QString hex = path(QStringLiteral("firmware.hex"));
        QVERIFY(writeHex(hex, {{0x08000000, randomBytes(3000, 7)}}));
        BootSimulator simulator;
        const QString flash = path(QStringLiteral("flash.bin"));
        QVERIFY(simulator.start(Port, {QStringLiteral("--fast")}, flash));
        const Run run = ventflash(upload(hex) + options);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.endsWith("PROGRAMMING READY \n"), qPrintable(run.out));
        // The action log is expected on standard output and the progress on standard error, so a
        // script can separate them.
        QVERIFY2(run.err.contains("% Writing ") && run.err.contains("100% Done: 2.9 KiB in ") && run.err.endsWith(done),
                 qPrintable(run.err));
        QVERIFY(simulator.stop());
        QCOMPARE(simulator.output().contains("Read Memory"), readBack);
        // Just the image's own 3000 bytes are compared; the flash file may go on beyond them.
        QCOMPARE(readFile(flash).left(3000), objcopyBinary(hex));
        QVERIFY(!QFile::exists(path(QStringLiteral("config/ventrova/ventflash/default.ini")))); // nothing asked for
    }

    void upload_failed_exitOneWithTheReason_data()
    {
        QTest::addColumn<QStringList>("simulator"); // empty: none on the port
        QTest::addColumn<QString>("reason");
        // The faulty address is at offset 291 of the 1000 bytes written, in the second block;
        // outside the image the read-back would not meet it.
        QTest::newRow("a flash cell that is faulty")
            << QStringList{"--fast", "--corrupt", "0x08000123"} << "The controller holds a faulty program";
        // 1000 bytes make four blocks, so this refusal comes in the middle of the image, after a
        // block was accepted.
        QTest::newRow("NACK of the second block") << QStringList{"--fast", "--nack", "data@2"} << "Refused by the boot loader (NACK)";
        QTest::newRow("no boot loader answering") << QStringList{"--fast", "--silent"} << "Nothing was erased";
        QTest::newRow("nothing on the port") << QStringList() << "Not started: the port is not open. Port 4:";
    }
    void upload_failed_exitOneWithTheReason()
    {
        QFETCH(QStringList, simulator);
        QFETCH(QString, reason);
        const QString hex = path(QStringLiteral("firmware.hex"));
        QVERIFY(writeHex(hex, {{0x08000000, randomBytes(1000, 8)}}));
        BootSimulator boot;
        if (!simulator.isEmpty())
            QVERIFY(boot.start(Port, simulator));
        const Run run = ventflash(upload(hex));
        QCOMPARE(run.exitCode, 1);
        // The reason may come in the log or with the progress, so both streams are searched.
        QVERIFY2((run.out + run.err).contains(reason), qPrintable(run.out + run.err));
        QVERIFY(!run.out.contains("PROGRAMMING READY"));
    }

    // A kill mid-upload stops it as "Stop" does: exit 1, and what the controller holds now.
    void sigterm_stopsTheUpload_saysWhatTheControllerHolds()
    {
        const QString hex = path(QStringLiteral("firmware.hex"));
        QVERIFY(writeHex(hex, {{0x08000000, randomBytes(16 * 1024, 9)}}));
        BootSimulator boot;
        QVERIFY(boot.start(Port, {})); // paced at 19,200 baud: some seconds of writing
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(VENTFLASH_PROGRAM), upload(hex));
        QString err;
        // Each read empties the buffer, so the pieces are collected in err until the text is
        // whole. Waiting for it makes sure that the signal arrives after the erase, when the
        // program in flash is incomplete.
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(process.readAllStandardError())).contains("% Writing "), 30000);
        process.terminate();
        QVERIFY(process.waitForFinished(20000));
        // A normal exit shows that the program handled the signal; dying of it would be a
        // CrashExit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        err += QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(err.contains("% Stopped at ") && err.contains("The controller now holds an incomplete program"), qPrintable(err));
        QVERIFY(QString::fromLocal8Bit(process.readAllStandardOutput()).contains("Ended by signal 15."));
    }

    void fileNotValid_touchesNoPort()
    {
        const QString hex = path(QStringLiteral("broken.hex"));
        QFile file(hex);
        // The record announces 16 data bytes (10 in hexadecimal) but has ZZ where their digits
        // should begin, and then ends.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(":10000000ZZ\n") > 0);
        file.close();
        // A simulator that would answer is running, so a missing erase is due to the refused file
        // and not to a dead port.
        BootSimulator boot;
        QVERIFY(boot.start(Port, {QStringLiteral("--fast")}));
        const Run run = ventflash(upload(hex));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Not started: the file is not valid."), qPrintable(run.err));
        QVERIFY(boot.stop());
        QVERIFY2(!boot.output().contains("Erase"), qPrintable(boot.output()));
    }

    void wrongArguments_exitTwo()
    {
        // Exit code 2 is for wrong arguments, 1 for an upload that failed. The test makes no file
        // and starts no simulator, since the rate alone is enough for the refusal.
        const Run run = ventflash({"--port", "4", "--write", "a.hex", "--baud", "300"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("--baud takes one of"), qPrintable(run.err));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // QTRY_VERIFY_WITH_TIMEOUT processes events while it waits, which needs an application object;
    // the core one does without a display.
    QCoreApplication app(argc, argv);
    UploadCommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UploadCommandTest.moc"
