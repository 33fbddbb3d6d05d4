#include "ControllerFinderTest.h"

#include "ControllerFinder.h"
#include "FakeSerialLine.h"
#include "FrameBytes.h"

#include <QMap>
#include <QTest>
#include <functional>

namespace {

const QByteArray ProcessRequestBytes = toBytes(BuildRequest(ProcessRequestCode));

SerialPortEntry entry(const char* device, bool bluetooth = false)
{
    SerialPortEntry port{QString::fromLatin1(device), QString::fromLatin1(device).mid(5), {}, {}, {}, {}, {}};
    port.bluetooth = bluetooth;
    return port;
}

// What a search did on the line, tick by tick.
struct SearchRun {
    QMap<QString, QByteArray> written; // by device
    QMap<QString, int> openedAtTick;   // the tick at which each device got its request
    int ticks = 0;
};

// Runs `finder` on a holding line as the main window's ticks do, at most `maxTicks`
// ticks. `peer` hears what each device was sent, at the tick that sent it, and may
// answer through the line.
SearchRun runSearch(ControllerFinder& finder, FakeSerialLine& line,
                    const std::function<void(const QString& device, FakeSerialLine& line)>& peer, int maxTicks = 100)
{
    SearchRun run;
    line.setHolding(true);
    QObject::connect(&line, &SerialLine::dataReceived, &line, [&](const QByteArray& bytes) { finder.received(bytes); });
    bool searching = true;
    while (searching && run.ticks < maxTicks) {
        ++run.ticks;
        line.deliverHeld();
        searching = finder.tick(line);
        const QByteArray sent = line.takeWritten();
        if (sent.isEmpty())
            continue;
        run.written[line.devicePathSet] += sent;
        run.openedAtTick[line.devicePathSet] = run.ticks;
        peer(line.devicePathSet, line);
    }
    return run;
}

} // namespace

void ControllerFinderTest::search_skipsBusyAndSilentPorts_stopsAtTheFirstReply_bluetoothLast()
{
    FakeSerialLine line;
    line.busyDevices << QStringLiteral("/dev/busy");
    const QByteArray reply = frameBytes(ProcessReply, FrameValues{});
    ControllerFinder finder({entry("/dev/rfcomm0", true), entry("/dev/busy"), entry("/dev/silent"),
                             entry("/dev/controller"), entry("/dev/never")});

    const SearchRun run = runSearch(finder, line, [&](const QString& device, FakeSerialLine& line) {
        if (device == QLatin1String("/dev/controller")) {
            // The tail of an answer to a request that the port's last user made comes first.
            line.injectInPieces(reply.mid(150), 64);
            line.injectInPieces(reply, 32);
        }
    });

    QVERIFY(!finder.searching());
    QVERIFY(finder.found());
    const QList<PortTried>& tried = finder.tried();
    QCOMPARE(tried.size(), 3);
    QCOMPARE(tried[0].port.device, QStringLiteral("/dev/busy"));
    QCOMPARE(tried[0].outcome, QStringLiteral("busy, held by another program"));
    QCOMPARE(tried[1].outcome, QStringLiteral("no answer within 1 s"));
    QCOMPARE(tried[2].port.device, QStringLiteral("/dev/controller"));
    QCOMPARE(tried[2].outcome, QStringLiteral("answered with a process reply"));
    // One process request to each port that opened, nothing to the busy one or beyond.
    QCOMPARE(run.written.keys(), (QStringList{"/dev/controller", "/dev/silent"}));
    QCOMPARE(run.written["/dev/silent"], ProcessRequestBytes);
    QCOMPARE(run.written["/dev/controller"], ProcessRequestBytes);
    // The silent port had its whole second, ten ticks; the reply is taken at the next tick.
    QCOMPARE(run.openedAtTick["/dev/controller"] - run.openedAtTick["/dev/silent"], ControllerFinder::AnswerWaitTicks);
    QCOMPARE(run.ticks, run.openedAtTick["/dev/controller"] + 1);
    // The line is left closed, leading to its number's device again.
    QVERIFY(!line.isOpen());
    QVERIFY(line.devicePathSet.isEmpty());
}

void ControllerFinderTest::search_withoutAProcessReply_saysWhatCame_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("outcome");
    QByteArray spoiled = frameBytes(ProcessReply, FrameValues{});
    spoiled[100] = char(spoiled[100] + 1);
    QTest::newRow("silent") << QByteArray() << "no answer within 1 s";
    QTest::newRow("noise") << QByteArray("\x01\x02\x03\x04\x05", 5) << "5 bytes, no process reply";
    QTest::newRow("bad checksum") << spoiled << "403 bytes, no process reply";
    QTest::newRow("a controls reply") << frameBytes(ControlsReply, FrameValues{}) << "403 bytes, no process reply";
}

void ControllerFinderTest::search_withoutAProcessReply_saysWhatCame()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, outcome);
    FakeSerialLine line;
    ControllerFinder finder({entry("/dev/ttyS0")});

    const SearchRun run = runSearch(finder, line, [&](const QString&, FakeSerialLine& line) { line.inject(answer); });

    QVERIFY(!finder.found());
    QCOMPARE(finder.tried().size(), 1);
    QCOMPARE(finder.tried()[0].outcome, outcome);
    QCOMPARE(run.ticks, 1 + ControllerFinder::AnswerWaitTicks);
    QVERIFY(!line.isOpen());
}
