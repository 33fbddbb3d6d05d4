// ventsim as the engineer runs it: a separate program on a linked pseudo-terminal,
// reached through ComPort like ventdesk reaches it.
#include "ClockMinutes.h"
#include "ComPort.h"
#include "FrameBytes.h"
#include "ParamIds.h"
#include "SerialBytes.h"
#include "TestMain.h"
#include "VentsimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTest>

namespace {

constexpr int Port = 4;


const QDate DayZero(2012, 1, 1); // the controller counts its dates from here

QString linkOf(int port) { return ComPort::portsFolder() + QStringLiteral("/COM%1").arg(port); }

} // namespace

class VentsimTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void help_namesEveryOptionAndExits();
    void answers_fromTheLiveModelAndKeepsWhatIsWritten();
    void firstReply_comesFromAUnitThatRuns_unlessColdStarted();
    void faults_spoilTheReplyAsAsked_data();
    void faults_spoilTheReplyAsAsked();
    void wrongEcho_differsAtTheChosenValue();
    void pauseInFrame_holdsTheSecondHalfBack();
    void replies_arePacedLikeA9600BaudLine();
    void link_isRemovedOnStop_andAFileIsNeverReplaced();

private:
    // Starts ventsim on COM4 and opens the port; false when either fails.
    bool start(QStringList arguments);
    // Sends `request` and gathers what comes back until `expected` bytes came or `waitMs` passed.
    QByteArray exchange(const QByteArray& request, int expected = FrameLength, int waitMs = 3000);

    std::unique_ptr<VentsimProcess> sim;
    std::unique_ptr<ComPort> port;
};

void VentsimTest::cleanup()
{
    port.reset();
    sim.reset();
}

bool VentsimTest::start(QStringList arguments)
{
    arguments << "--port" << QString::number(Port) << "--verbose";
    sim = std::make_unique<VentsimProcess>(arguments);
    if (!sim->waitReady())
        return false;
    port = std::make_unique<ComPort>();
    port->setPortNumber(Port);
    return port->open();
}

QByteArray VentsimTest::exchange(const QByteArray& request, int expected, int waitMs)
{
    sendBytes(*port, request);
    return receiveBytes(*port, expected, waitMs);
}

void VentsimTest::help_namesEveryOptionAndExits()
{
    VentsimProcess help({"--help"});
    QVERIFY(help.process.waitForFinished(5000));
    QCOMPARE(help.process.exitCode(), 0);
    const QString text = help.output();
    for (const char* option : {"--port", "--verbose", "--byte-time", "--cold-start", "--silent", "--bad-checksum", "--pause",
                               "--stray", "--every", "--wrong-echo"})
        QVERIFY2(text.contains(option), option);
    QVERIFY(!QFileInfo::exists(linkOf(1)));
}

void VentsimTest::answers_fromTheLiveModelAndKeepsWhatIsWritten()
{
    QVERIFY(start({"--byte-time", "0"}));

    // The host's clock just before and just after the exchange: midnight may fall between.
    const QDateTime before = QDateTime::currentDateTime();
    QByteArray reply = exchange(toBytes(BuildRequest(ProcessRequestCode)));
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(reply.size(), FrameLength);
    QCOMPARE(uint8_t(reply[0]), uint8_t(ProcessReply));
    QVERIFY(checksumHolds(reply));
    const int time = wireValue(reply, 366 - 256);
    QVERIFY2(minutesApart(time, minuteOfDay(before.time())) <= 1 || minutesApart(time, minuteOfDay(after.time())) <= 1,
             "Real time is the host's time");
    const int date = wireValue(reply, 367 - 256);
    QVERIFY2(date == int(DayZero.daysTo(before.date())) || date == int(DayZero.daysTo(after.date())),
             "Real date is the host's date");

    reply = exchange(toBytes(BuildRequest(ControlsRequestCode)));
    QCOMPARE(uint8_t(reply[0]), uint8_t(ControlsReply));
    QVERIFY(checksumHolds(reply));
    QCOMPARE(wireValue(reply, 1), 5000); // factory "Supply air 1"

    FrameValues controls{};
    for (int k = 0; k < ValuesPerBlock; ++k)
        controls[k] = wireValue(reply, k);
    controls[1] = 5010;
    controls[12] = -1234;
    const QByteArray write = toBytes(BuildFrame(ControlsWriteCode, controls));
    reply = exchange(write);
    QCOMPARE(uint8_t(reply[0]), uint8_t(WriteEcho));
    QCOMPARE(reply.mid(1), write.mid(1, FrameLength - 2) + reply.right(1));
    QVERIFY(checksumHolds(reply));
    QVERIFY(sim->waitForOutput("<- ControlsWrite: 1: 5000 -> 5010, 12: 6000 -> -1234"));

    FrameValues settings;
    settings.fill(UnchangedMarker);
    settings[366 - 256] = 600;
    QVERIFY(exchange(toBytes(BuildFrame(ControlsWrite2Code, settings)), 1, 300).isEmpty()); // no answer
    QVERIFY(sim->waitForOutput("<- ControlsWrite2: 366=600; 199 unchanged (9F45)"));

    reply = exchange(toBytes(BuildRequest(ProcessRequestCode)));
    QVERIFY(minutesApart(wireValue(reply, 366 - 256), 600) <= 1);
    reply = exchange(toBytes(BuildRequest(ControlsRequestCode)));
    QCOMPARE(wireValue(reply, 1), 5010);
    QCOMPARE(wireValue(reply, 12), -1234);
}

// The model is brought to the moment of each request: a reply right after the start
// finds the fans at their setpoints, or, cold-started, already turning.
void VentsimTest::firstReply_comesFromAUnitThatRuns_unlessColdStarted()
{
    constexpr int SupplyAirActual = ParamId::ActualSupplyAir - 256, SupplyAir2 = 6000; // speed 2, the factory's
    QVERIFY(start({"--byte-time", "0"}));
    const QByteArray warm = exchange(toBytes(BuildRequest(ProcessRequestCode)));
    QVERIFY2(qAbs(wireValue(warm, SupplyAirActual) - SupplyAir2) <= 60, qPrintable(QString::number(wireValue(warm, SupplyAirActual))));
    cleanup();

    QVERIFY(start({"--byte-time", "0", "--cold-start"}));
    QTest::qWait(20); // some time for the fans, which take 15 s to reach the setpoint
    const QByteArray cold = exchange(toBytes(BuildRequest(ProcessRequestCode)));
    const int flow = wireValue(cold, SupplyAirActual);
    QVERIFY2(flow > 0 && flow < SupplyAir2 - 60, qPrintable(QString::number(flow)));
}

void VentsimTest::faults_spoilTheReplyAsAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<int>>("lengths");     // of the replies to three process requests
    QTest::addColumn<QList<bool>>("checksumsOk"); // of the last 403 bytes of each reply
    QTest::newRow("silent") << QStringList{"--silent"} << QList<int>{0, 0, 0} << QList<bool>{false, false, false};
    QTest::newRow("bad checksum") << QStringList{"--bad-checksum"} << QList<int>{403, 403, 403}
                                  << QList<bool>{false, false, false};
    QTest::newRow("5 stray bytes first") << QStringList{"--stray", "5"} << QList<int>{408, 408, 408}
                                         << QList<bool>{true, true, true};
    QTest::newRow("every 2nd reply silent") << QStringList{"--silent", "--every", "2"} << QList<int>{403, 0, 403}
                                            << QList<bool>{true, false, true};
}

void VentsimTest::faults_spoilTheReplyAsAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<int>, lengths);
    QFETCH(QList<bool>, checksumsOk);
    QVERIFY(start(arguments << "--byte-time" << "0"));
    for (int i = 0; i < lengths.size(); ++i) {
        // A silent reply is waited for 200 ms; bytes beyond a reply would spoil the next one.
        const QByteArray reply = exchange(toBytes(BuildRequest(ProcessRequestCode)), qMax(lengths[i], 1),
                                          lengths[i] ? 3000 : 200);
        QCOMPARE(reply.size(), lengths[i]);
        QCOMPARE(checksumHolds(reply.right(FrameLength)), checksumsOk[i]);
        if (reply.size() > FrameLength)
            QCOMPARE(reply.left(reply.size() - FrameLength), QByteArray(reply.size() - FrameLength, '\x55'));
    }
}

void VentsimTest::wrongEcho_differsAtTheChosenValue()
{
    QVERIFY(start({"--byte-time", "0", "--wrong-echo", "5"}));
    const QByteArray controls = exchange(toBytes(BuildRequest(ControlsRequestCode)));
    QByteArray write = controls;
    write[0] = char(ControlsWriteCode);
    write[FrameLength - 1] = char(ChecksumFor(frameData(write), FrameLength - 1));
    const QByteArray echo = exchange(write);
    QVERIFY(checksumHolds(echo));
    for (int k = 0; k < ValuesPerBlock; ++k)
        QCOMPARE(wireValue(echo, k), wireValue(controls, k) + (k == 5 ? 1 : 0));
}

void VentsimTest::pauseInFrame_holdsTheSecondHalfBack()
{
    QVERIFY(start({"--byte-time", "0", "--pause", "300"}));
    // Times from the request, before which no byte of the reply can leave, are lower
    // bounds that load on either side can only lengthen. The first piece that arrives holds
    // no more than the half before the pause, unless it came after the pause anyway.
    QElapsedTimer clock;
    QByteArray reply;
    qsizetype firstPiece = -1;
    qint64 firstPieceMs = -1;
    auto connection = connect(port.get(), &SerialLine::dataReceived, this, [&](const QByteArray& bytes) {
        reply.append(bytes);
        if (firstPiece < 0) {
            firstPiece = reply.size();
            firstPieceMs = clock.elapsed();
        }
    });
    clock.start();
    sendBytes(*port, BuildRequest(ProcessRequestCode));
    QTRY_COMPARE_WITH_TIMEOUT(reply.size(), FrameLength, 3000);
    const qint64 wholeMs = clock.elapsed();
    disconnect(connection);
    QVERIFY2(wholeMs >= 300, qPrintable(QStringLiteral("%1 ms").arg(wholeMs)));
    QVERIFY(checksumHolds(reply));
    QVERIFY2(firstPiece <= FrameLength / 2 || firstPieceMs >= 300,
             qPrintable(QStringLiteral("%1 bytes after %2 ms").arg(firstPiece).arg(firstPieceMs)));
}

void VentsimTest::replies_arePacedLikeA9600BaudLine()
{
    QVERIFY(start({}));
    QElapsedTimer clock;
    clock.start();
    const QByteArray reply = exchange(toBytes(BuildRequest(ProcessRequestCode)));
    QCOMPARE(reply.size(), FrameLength);
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString("%1 ms for 403 bytes").arg(clock.elapsed())));
}

void VentsimTest::link_isRemovedOnStop_andAFileIsNeverReplaced()
{
    QVERIFY(start({}));
    QVERIFY(QFileInfo(linkOf(Port)).isSymLink());
    port.reset();
    sim->stop();
    QCOMPARE(sim->process.exitStatus(), QProcess::NormalExit);
    QVERIFY(!QFileInfo(linkOf(Port)).isSymLink());

    // A stale link of a simulator that died is replaced.
    QVERIFY(QFile::link("/dev/pts/9999", linkOf(Port)));
    QVERIFY(start({}));
    QVERIFY(QFileInfo(linkOf(Port)).exists());
    cleanup();

    // A file that is no link, or a link to a device (plugged in or not), may be the
    // engineer's: it stays.
    QTemporaryFile device; // stands in for /dev/ttyUSB0
    QVERIFY(device.open());
    const QString unplugged = device.fileName() + QStringLiteral(".unplugged");
    QFile::remove(linkOf(Port + 1)); // the test's own links to nothing
    QFile::remove(linkOf(Port + 2));
    QVERIFY(QFile::link(device.fileName(), linkOf(Port + 1)));
    QVERIFY(QFile::link(unplugged, linkOf(Port + 2)));
    QFile file(linkOf(Port));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    for (int port : {Port, Port + 1, Port + 2}) {
        VentsimProcess refused({"--port", QString::number(port)});
        QVERIFY(refused.process.waitForFinished(5000));
        QCOMPARE(refused.process.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(refused.process.readAllStandardError()).contains("not replacing it"));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
    QCOMPARE(QFileInfo(linkOf(Port + 1)).symLinkTarget(), device.fileName());
    QCOMPARE(QFileInfo(linkOf(Port + 2)).symLinkTarget(), unplugged);
    file.remove();
    QFile::remove(linkOf(Port + 1));
    QFile::remove(linkOf(Port + 2));
    pointFreePortsAtNothing();
}

int main(int argc, char** argv) { return runTestClasses<VentsimTest>(argc, argv); }

#include "VentsimTest.moc"
