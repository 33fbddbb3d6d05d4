#include "LinkTests.h"

#include "LinkState.h"
#include "ParamIds.h"
#include "RxBuffer.h"
#include "ValueNews.h"
#include "ValueStore.h"

#include <QTest>
#include <algorithm>
#include <iterator>

namespace {

// The length is given because the zero byte would otherwise end the string. Both requests have the
// same byte sum, as the checksum rule demands: 12 + 0 + 71 and 22 + 0 + 61 are both 83.
const QByteArray ProcessRequestBytes("\x0C\x00\x47", 3);
const QByteArray ControlsRequestBytes("\x16\x00\x3D", 3);

QByteArray frame(FrameCode code, const FrameValues& values) { return frameBytes(code, values); }

// Gives each position its own value, so a block stored one place off is noticed. ramp(-300, 3)
// runs from -300 to 297 and so covers negative values too. A step of 0 would lose this.
FrameValues ramp(int start, int step = 1)
{
    FrameValues values{};
    for (int k = 0; k < ValuesPerBlock; ++k)
        values[k] = start + step * k;
    return values;
}

// The sum rule over a whole frame, counted independently of the frame functions.
bool sumsToMultipleOf256(const QByteArray& bytes)
{
    unsigned sum = ChecksumStart;
    for (char c : bytes)
        sum += static_cast<uint8_t>(c);
    return sum % 256 == 0;
}

} // namespace

void RecordingView::showStatus(const char* text, StatusColour shownColour)
{
    status = QString::fromLatin1(text);
    colour = shownColour;
    statusCalls << status;
}

// The state every test starts from: the program just started, port 1 open.
void DeviceLinkTest::init()
{
    ResetValueStore();
    ValuesStale = ProcessValuesStale = 1; // as the main window starts
    ResetDeviceLink();
    view = RecordingView();
    const ValueNews* news = &News();
    connect(news, &ValueNews::processBlockStored, this, [this] { view.events << QStringLiteral("process block"); });
    connect(news, &ValueNews::controlBlockStored, this, [this] { view.events << QStringLiteral("control block"); });
    connect(news, &ValueNews::valuesTurnedStale, this, [this](StaleReason why) {
        view.events << (why == StaleReason::RepliesOverdue ? QStringLiteral("overdue") : QStringLiteral("stale"));
    });
    connect(news, &ValueNews::controlBlockForgotten, this, [this](ForgetReason reason) {
        view.events << QStringLiteral("controls forgotten");
        view.forgetReasons << reason;
    });
    connect(&line, &SerialLine::dataReceived, this, [](const QByteArray& bytes) { ReceiveBytes(bytes); });
    line.setPortNumber(1);
    line.open();
}

void DeviceLinkTest::cleanup()
{
    // The line and News() live on from test to test. Without these disconnects the next init()
    // would connect a second time, and each signal would be recorded twice. They come before
    // disappear(), so that nothing it sends reaches this test.
    disconnect(&line, nullptr, this, nullptr);
    disconnect(&News(), nullptr, this, nullptr);
    line.disappear();
    line.takeWritten();
}

// Each call stands for one timer period, so no real time passes and tests can count ticks exactly.
void DeviceLinkTest::tick(int count)
{
    for (int i = 0; i < count; ++i)
        DeviceLink(line, view);
}

// Drops what was written before, ticks until a request goes out, then answers it and lets the two
// ticks pass that the reply needs. With LinkState at GetControls the request is the one for the
// controls, so the same helper answers a "Get". Afterwards the next request is due on the very
// next tick.
void DeviceLinkTest::answerNextPoll(const QByteArray& reply)
{
    line.takeWritten();
    for (int i = 0; i < PollPeriodTicks; ++i) {
        tick();
        if (!line.takeWritten().isEmpty())
            break;
    }
    inject(reply);
    tick(2);
}

void DeviceLinkTest::polling_examinesAReplyAfterAQuietTickAndAsksAgainOneTickLater()
{
    tick();
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
    QCOMPARE(view.statusCalls, QStringList({NoConnectionText, ReadingProcessText}));
    QCOMPARE(view.colour, StatusBlue);
    QVERIFY(!view.transferEnabled);

    const FrameValues values = ramp(-100, 7);
    const QByteArray reply = frame(ProcessReply, values);
    inject(reply.left(150)); // the reply arrives in pieces, one per tick
    tick();
    QCOMPARE(view.received, 150);
    inject(reply.mid(150, 150));
    tick();
    inject(reply.mid(300));
    tick(); // the quiet tick after the last piece
    QCOMPARE(view.received, FrameLength);
    QCOMPARE(DeviceValues[256], 0);

    tick(); // examined
    QCOMPARE(view.status, QString(ProcessReceivedText));
    QCOMPARE(view.colour, StatusBlack);
    QVERIFY(view.transferEnabled);
    QCOMPARE(view.events, QStringList{QStringLiteral("process block")});
    QCOMPARE(LinkTimeout, LinkTimeoutTicks);
    for (int k = 0; k < ValuesPerBlock; ++k) {
        QCOMPARE(DeviceValues[256 + k], values[k]);
        QCOMPARE(ParamValues[256 + k], values[k]);
    }
    QCOMPARE(ValuesStale, 1); // only a controls reply or a write check clears it
    QVERIFY(line.takeWritten().isEmpty());

    tick();
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
}

void DeviceLinkTest::silentController_showsLossAtThe57thTickAfterTheLastGoodFrame()
{
    answerNextPoll(frame(ProcessReply, ramp(1)));
    QList<int> requestTicks;
    int lossTick = 0;
    for (int t = 1; t <= 70 && lossTick == 0; ++t) {
        // Cleared before each tick, so that the search below sees only the texts of this tick.
        view.statusCalls.clear();
        tick();
        if (!line.takeWritten().isEmpty())
            requestTicks << t;
        if (view.statusCalls.contains(NoConnectionText))
            lossTick = t;
    }
    // Requests keep their 15-tick period without an answer. The last one, at tick 46, shows the
    // reading text for 11 ticks, 46 to 56, and the loss follows at 57, before the next request at
    // 61.
    QCOMPARE(requestTicks, QList<int>({1, 16, 31, 46}));
    QCOMPARE(lossTick, 57);
    QCOMPARE(view.colour, StatusRed);
    QVERIFY(!view.transferEnabled);
}

void DeviceLinkTest::noController_showsReading11TicksThenLost4Ticks()
{
    QString shown;
    QList<int> requestTicks;
    for (int t = 0; t < 45; ++t) {
        tick();
        // One letter per tick for the text left standing at its end; any other text gives '?' and
        // fails the comparison. 45 ticks are three periods of 15, each 11 times R and 4 times L.
        shown += view.status == ReadingProcessText ? 'R' : view.status == NoConnectionText ? 'L' : '?';
        if (!line.takeWritten().isEmpty())
            requestTicks << t;
    }
    QCOMPARE(shown, QString("RRRRRRRRRRRLLLL").repeated(3));
    QCOMPARE(requestTicks, QList<int>({0, 15, 30}));
}

void DeviceLinkTest::closedPort_sendsNothingAndShowsLossFromTheFirstTick()
{
    line.close();
    LinkState = SendControls;
    ParamValues[1] = 5000;
    for (int t = 0; t < 20; ++t) {
        tick();
        QCOMPARE(view.status, QString(NoConnectionText));
        QCOMPARE(view.colour, StatusRed);
    }
    QCOMPARE(LinkState, int32_t(Poll));
    QVERIFY(line.takeWritten().isEmpty());

    // A port closing while the link is live: a pending "Get" waits until the loss drops it.
    line.open();
    answerNextPoll(frame(ProcessReply, ramp(0)));
    line.close();
    LinkState = GetControls;
    tick();
    QCOMPARE(LinkState, int32_t(GetControls));
    for (int t = 0; t < 60 && LinkState == GetControls; ++t)
        tick();
    QCOMPARE(LinkState, int32_t(Poll));
    QCOMPARE(view.status, QString(NoConnectionText));
}

void DeviceLinkTest::get_requestsControlsAtOnceAndFillsTheControlBlock()
{
    answerNextPoll(frame(ProcessReply, ramp(0)));
    LinkState = GetControls; // "Get" pressed
    view.transferEnabled = false;
    tick();
    QCOMPARE(line.takeWritten(), ControlsRequestBytes);
    QCOMPARE(view.status, QString(ReadingControlsText));
    QCOMPARE(view.colour, StatusFuchsia);
    // The state goes back to Poll when the request is sent, not when the reply comes. A "Get"
    // whose reply is still on its way can therefore not be told from LinkState alone.
    QCOMPARE(LinkState, int32_t(Poll));

    ParamValues[3] = 99; // a change not sent is overwritten
    const qsizetype eventsBefore = view.events.size();
    const FrameValues controls = ramp(-300, 3);
    inject(frame(ControlsReply, controls));
    tick(2);
    for (int k = 0; k < ValuesPerBlock; ++k) {
        QCOMPARE(ParamValues[k], controls[k]);
        QCOMPARE(DeviceValues[k], controls[k]);
    }
    QCOMPARE(ValuesStale, 0);
    QCOMPARE(view.status, QString(ControlsReceivedText));
    QCOMPARE(view.colour, StatusBlack);
    QVERIFY(view.transferEnabled);
    QCOMPARE(view.events.mid(eventsBefore), QStringList{QStringLiteral("control block")});
}

void DeviceLinkTest::sendWithNothingChanged_writesNothingAndPollsOnTheThirdTick()
{
    answerNextPoll(frame(ProcessReply, ramp(0)));
    LinkState = SendControls; // "Send" confirmed
    view.transferEnabled = false;
    view.statusCalls.clear();

    // The three ticks are the states in turn: SendControls finds no difference, SendControls2
    // finds no flagged setting, and Poll asks again. The buttons stay disabled until that poll is
    // answered.
    tick();
    QVERIFY(line.takeWritten().isEmpty());
    QCOMPARE(LinkState, int32_t(SendControls2));
    tick();
    QVERIFY(line.takeWritten().isEmpty());
    QCOMPARE(LinkState, int32_t(Poll));
    tick();
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
    QCOMPARE(view.statusCalls, QStringList({ReadingProcessText}));
    QVERIFY(!view.transferEnabled);

    inject(frame(ProcessReply, ramp(0)));
    tick(2);
    QVERIFY(view.transferEnabled);
}

void DeviceLinkTest::writeEcho_confirmsValuesUpToTheFirstDifference_data()
{
    QTest::addColumn<int>("differingAt");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("stale");
    QTest::newRow("echo equal: all confirmed, no text of its own") << -1 << QString(WritingControlsText) << 0;
    QTest::newRow("value 5 differs: 0 to 4 confirmed") << 5 << QString(WrongDataText) << 0;
    QTest::newRow("value 0 differs: nothing confirmed, still stale") << 0 << QString(WrongDataText) << 1;
}

void DeviceLinkTest::writeEcho_confirmsValuesUpToTheFirstDifference()
{
    QFETCH(int, differingAt);
    QFETCH(QString, status);
    QFETCH(int, stale);

    answerNextPoll(frame(ProcessReply, ramp(0)));
    const FrameValues working = ramp(7, 10);
    for (int k = 0; k < ValuesPerBlock; ++k) {
        ParamValues[k] = working[k];
        DeviceValues[k] = -k; // what the device held before
    }
    ControlBlockKnown = 1; // read with "Get" before
    LinkState = SendControls;
    view.transferEnabled = false;
    const int writesBefore = line.writeCalls;
    tick();
    QCOMPARE(line.writeCalls - writesBefore, 1); // the frame goes to the line whole
    const QByteArray written = line.takeWritten();
    QCOMPARE(written, frame(ControlsWriteCode, working));
    QCOMPARE(uint8_t(written[0]), uint8_t(0x20));
    QVERIFY(sumsToMultipleOf256(written));
    QCOMPARE(view.status, QString(WritingControlsText));
    QCOMPARE(view.colour, StatusFuchsia);
    QCOMPARE(LinkState, int32_t(SendControls2));

    FrameValues echo = working;
    if (differingAt >= 0)
        echo[differingAt] += 1;
    const qsizetype eventsBefore = view.events.size();
    inject(frame(WriteEcho, echo));
    tick(2);
    for (int k = 0; k < ValuesPerBlock; ++k) {
        const bool confirmed = differingAt < 0 || k < differingAt;
        QCOMPARE(DeviceValues[k], confirmed ? working[k] : -k);
    }
    QCOMPARE(view.status, status);
    QCOMPARE(view.colour, differingAt < 0 ? StatusFuchsia : StatusRed);
    QCOMPARE(ValuesStale, stale);
    // A whole echo is news: the rows turn black at once. Any other leaves the controller
    // holding values nobody knows, so the block is forgotten until it is read again.
    QCOMPARE(view.events.mid(eventsBefore),
             QStringList{differingAt < 0 ? QStringLiteral("control block") : QStringLiteral("controls forgotten")});
    QCOMPARE(ControlBlockKnown, differingAt < 0 ? 1 : 0);
    if (differingAt >= 0)
        QCOMPARE(view.forgetReasons, QList<ForgetReason>{ForgetReason::WrongEcho});
    QVERIFY(!view.transferEnabled);            // the echo came in state SendControls2

    tick(); // no process-block setting differs: nothing, and no pause
    QVERIFY(line.takeWritten().isEmpty());
    tick();
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
}

void DeviceLinkTest::controlsWrite_carriesTheLow16BitsOfAWideValue()
{
    answerNextPoll(frame(ProcessReply, ramp(0)));
    // 100000 is 0x186A0, of which a frame carries 0x86A0, high byte first, behind the two leading
    // bytes. The echo holds that cut value, which cannot equal 100000. Values 0 to 11 are zero on
    // both sides, so the first difference is at 12, and its device copy stays 0.
    ParamValues[12] = 100000; // "Supply Air P-zone" may be set beyond 16 bits
    ControlBlockKnown = 1;
    LinkState = SendControls;
    tick();
    const QByteArray written = line.takeWritten();
    QCOMPARE(written.mid(2 + 2 * 12, 2), QByteArray("\x86\xA0"));

    FrameValues echo{};
    echo[12] = wireValue(written, 12); // the controller holds what arrived
    inject(frame(WriteEcho, echo));
    tick(2);
    QCOMPARE(view.status, QString(WrongDataText));
    QCOMPARE(DeviceValues[11], 0);
    QCOMPARE(DeviceValues[12], 0);
}

void DeviceLinkTest::controlsWrite2_sendsFlaggedSettingsBesideMarkersAndClearsFlags()
{
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    ParamValues[ParamId::RealTime] = 720; // "Real time" stepped
    ChangedFlags[ParamId::RealTime] = 1;
    ParamValues[ParamId::SaveParametersToSd] = 1; // "Save parameters on SD card"
    ChangedFlags[ParamId::SaveParametersToSd] = 1;
    // What goes out in this write is decided by the flag, not by a difference: this value is 3
    // against the device's 0, and its place still carries the marker bytes.
    ParamValues[ParamId::ForceVentilation] = 3; // differs, but its flag was given up by "Get"
    LinkState = SendControls;

    tick(); // the control block is equal: nothing
    QVERIFY(line.takeWritten().isEmpty());
    tick();
    const QByteArray written = line.takeWritten();
    QCOMPARE(written.size(), FrameLength);
    QCOMPARE(uint8_t(written[0]), uint8_t(0x22));
    QCOMPARE(uint8_t(written[1]), uint8_t(0));
    QVERIFY(sumsToMultipleOf256(written));
    for (int k = 0; k < ValuesPerBlock; ++k) {
        const int id = 256 + k;
        // 720 is 0x02D0, sent high byte first. The bytes for 1 begin with a zero, so their length
        // is given. Positions without a flagged setting must hold 9F 45, not their current value.
        const QByteArray expected = id == ParamId::RealTime             ? QByteArray("\x02\xD0")
                                  : id == ParamId::SaveParametersToSd ? QByteArray("\x00\x01", 2)
                                              : QByteArray("\x9F\x45");
        QVERIFY2(written.mid(2 + 2 * k, 2) == expected, qPrintable(QString("id %1").arg(id)));
    }
    QCOMPARE(ChangedFlags[ParamId::RealTime], 0);
    QCOMPARE(ChangedFlags[ParamId::SaveParametersToSd], 0);
    QCOMPARE(view.status, QString(WritingControls2Text));
    QCOMPARE(view.colour, StatusFuchsia);
    QCOMPARE(LinkState, int32_t(Poll));
    QCOMPARE(PollCountdown, PollPeriodTicks); // no answer is defined: the next poll is a full period away
}

void DeviceLinkTest::processReply_keepsAFlaggedSettingUntilTheDeviceAgrees()
{
    FrameValues device{};
    // RealTime has id 366, which is position 110 of the process block.
    device[366 - 256] = 700;
    answerNextPoll(frame(ProcessReply, device));
    QCOMPARE(ParamValues[ParamId::RealTime], 700);

    // The flag protects the working value: a reply of 700 changes the device's copy only. Once the
    // device reports 720 the flag falls, and from then on the working value follows each reply
    // again, as 721 shows.
    ParamValues[ParamId::RealTime] = 720; // the engineer's setting, not sent yet
    ChangedFlags[ParamId::RealTime] = 1;
    answerNextPoll(frame(ProcessReply, device));
    QCOMPARE(ParamValues[ParamId::RealTime], 720);
    QCOMPARE(DeviceValues[ParamId::RealTime], 700);
    QCOMPARE(ChangedFlags[ParamId::RealTime], 1);

    device[366 - 256] = 720;
    answerNextPoll(frame(ProcessReply, device));
    QCOMPARE(ChangedFlags[ParamId::RealTime], 0);
    QCOMPARE(ParamValues[ParamId::RealTime], 720);

    device[366 - 256] = 721; // the controller's clock runs on
    answerNextPoll(frame(ProcessReply, device));
    QCOMPARE(ParamValues[ParamId::RealTime], 721);
}

void DeviceLinkTest::processReplyWhileGetPending_isStoredButButtonsStayDisabled()
{
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    tick();
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
    // The reply to the earlier poll is still good and is stored, but it must not enable the
    // buttons, because the "Get" has not been sent yet. Its request goes out on the next tick, and
    // the controls reply enables them.
    LinkState = GetControls; // pressed while the poll's reply is on its way
    view.transferEnabled = false;
    inject(frame(ProcessReply, ramp(40)));
    tick(2);
    QCOMPARE(ParamValues[256], 40);
    QVERIFY(!view.transferEnabled);
    QCOMPARE(LinkState, int32_t(GetControls));

    tick();
    QCOMPARE(line.takeWritten(), ControlsRequestBytes);
    inject(frame(ControlsReply, ramp(1)));
    tick(2);
    QVERIFY(view.transferEnabled);
}

void DeviceLinkTest::dueRequest_cutsASlowReplyWhichIsThenDropped()
{
    tick();
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
    const QByteArray reply = frame(ProcessReply, ramp(500));
    const QByteArray rest = reply.mid(300);
    // A precondition of the test: if these last 103 bytes happened to satisfy the checksum, they
    // would count as a sign of life and the timeout check below would fail.
    QVERIFY(!ChecksumHolds(reinterpret_cast<const uint8_t*>(rest.constData()), static_cast<int>(rest.size())));

    // 14 ticks bring 280 bytes and the next 20 make 300. The request falls due on the 15th tick,
    // with 103 bytes of the reply still to come.
    for (int t = 1; t < PollPeriodTicks; ++t) { // 20 bytes a tick: slower than the poll period
        inject(reply.mid(20 * (t - 1), 20));
        tick();
        QVERIFY(line.takeWritten().isEmpty());
    }
    inject(reply.mid(280, 20));
    tick(); // the next request falls due and empties the buffer
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
    QCOMPARE(RxCount, 0);

    inject(rest);
    tick(2);
    QCOMPARE(RxCount, 0);
    QCOMPARE(DeviceValues[256], 0);
    QVERIFY(LinkTimeout < LinkTimeoutTicks);
    QVERIFY(view.status != ProcessReceivedText);
    tick(); // a dropped frame also brings the next request forward
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
}

void DeviceLinkTest::flood_holdsTheCountAt799AndFormsNoFrame()
{
    tick();
    line.takeWritten();
    QByteArray flood(1000, '\0');
    for (int i = 0; i < flood.size(); ++i)
        flood[i] = static_cast<char>(i % 251);
    inject(flood);
    // The first 799 bytes are counted; bytes 799 to 999 all land in entry 799, one past the count,
    // so the last one stays there: 999 % 251 is 246. Entry 798 still holds its own byte, 45.
    QCOMPARE(RxCount, 799);
    QCOMPARE(RxBuffer[798], uint8_t(798 % 251));
    QCOMPARE(RxBuffer[799], uint8_t(999 % 251)); // every late byte overwrote the last entry
    QVERIFY(!ChecksumHolds(RxBuffer, RxCount));

    tick();
    QCOMPARE(view.received, 799);
    tick();
    QCOMPARE(RxCount, 0);
    QVERIFY(LinkTimeout < LinkTimeoutTicks);
    QVERIFY(view.events.isEmpty());
    tick();
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
}

void DeviceLinkTest::frameThatAnswersNoRequest_isDroppedAsABadChecksumIs_data()
{
    QTest::addColumn<bool>("get"); // the request out: ControlsRequest, else ProcessRequest
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray reply = frame(ProcessReply, ramp(9));
    QByteArray otherType = reply.left(FrameLength - 1);
    otherType[0] = 14;
    QTest::newRow("a write echo of zeros to a process request") << false << frame(WriteEcho, FrameValues{});
    QTest::newRow("a controls reply to a process request") << false << frame(ControlsReply, ramp(5));
    QTest::newRow("a process reply to a controls request") << true << reply;
    QTest::newRow("a write echo to a controls request") << true << frame(WriteEcho, ramp(5));
    QTest::newRow("402 bytes of type 13") << false << withChecksum(reply.left(FrameLength - 2));
    QTest::newRow("404 bytes of type 13") << false << withChecksum(reply);
    QTest::newRow("403 bytes of type 14") << false << withChecksum(otherType);
    QTest::newRow("a request echoed back") << false << ProcessRequestBytes;
    QTest::newRow("2 bytes") << false << withChecksum(QByteArray(1, '\x53'));
}

// A peer that answers with another frame than was asked for lies: its checksum proves
// nothing, so it renews no life and stores nothing, and the control block stays unknown
// ("Save" and "Send" refuse it, and no arrival is journalled).
void DeviceLinkTest::frameThatAnswersNoRequest_isDroppedAsABadChecksumIs()
{
    QFETCH(bool, get);
    QFETCH(QByteArray, bytes);
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    view.transferEnabled = false;
    view.events.clear();
    if (get)
        LinkState = GetControls;
    tick();
    QCOMPARE(line.takeWritten(), get ? ControlsRequestBytes : ProcessRequestBytes);
    const int lifeLeft = LinkTimeout;
    inject(bytes);
    tick(2);
    QVERIFY2(LinkTimeout < lifeLeft, qPrintable(QString("life renewed to %1").arg(LinkTimeout)));
    QVERIFY(!view.transferEnabled);
    QVERIFY(view.events.isEmpty());
    QCOMPARE(ControlBlockKnown, 0);
    for (int id : {0, 1, 256, 257}) {
        QCOMPARE(DeviceValues[id], 0);
        QCOMPARE(ParamValues[id], 0);
    }
    QCOMPARE(RxCount, 0);
    tick(); // the next request goes out at once, as after a bad checksum; a Get asks again
    QCOMPARE(line.takeWritten(), get ? ControlsRequestBytes : ProcessRequestBytes);
}

void DeviceLinkTest::failedGet_asksAgainAtOnce_thenSaysSoUntilNews_data()
{
    QTest::addColumn<QByteArray>("spoiled"); // what comes in place of each controls reply
    QTest::addColumn<bool>("forSend");       // the read before a Send's question, else a Get
    QByteArray badSum = frame(ControlsReply, ramp(3));
    badSum[FrameLength - 1] = static_cast<char>(badSum[FrameLength - 1] + 1);
    QTest::newRow("bad checksum") << badSum << false;
    QTest::newRow("stray bytes before the reply") << QByteArray(50, '\x55') + frame(ControlsReply, ramp(3)) << false;
    QTest::newRow("a process reply") << frame(ProcessReply, ramp(3)) << false;
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("Send: bad checksum, nothing written") << badSum << true;
    QTest::newRow("Send: nothing, nothing written") << QByteArray() << true;
}

void DeviceLinkTest::failedGet_asksAgainAtOnce_thenSaysSoUntilNews()
{
    QFETCH(QByteArray, spoiled);
    QFETCH(bool, forSend);
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    ParamValues[1] = 5010; // a change the Send would write
    LinkState = forSend ? ReadBeforeSend : GetControls;
    view.transferEnabled = false;
    for (int attempt = 1; attempt <= ControlsReadAttempts; ++attempt) {
        QByteArray written;
        int waited = 0;
        while (written.isEmpty() && waited++ <= PollPeriodTicks) {
            tick();
            written = line.takeWritten();
        }
        QVERIFY2(written == ControlsRequestBytes, qPrintable(QString("attempt %1").arg(attempt)));
        QCOMPARE(view.status, QString(ReadingControlsText));
        if (!spoiled.isEmpty()) // asked again right after the spoiled reply, before any poll
            QVERIFY2(waited <= 1, qPrintable(QString("attempt %1 after %2 ticks").arg(attempt).arg(waited)));
        inject(spoiled);
        tick(2);
    }
    QByteArray next;
    for (int t = 0; t <= PollPeriodTicks && next.isEmpty(); ++t) {
        tick();
        next = line.takeWritten();
    }
    QCOMPARE(next, ProcessRequestBytes); // polling goes on, the read not asked again
    QCOMPARE(view.status, QString(forSend ? SendReadFailedText : ReadFailedText));
    QCOMPARE(view.colour, StatusRed);
    QCOMPARE(ControlBlockKnown, 0);
    QCOMPARE(LinkState, int32_t(Poll));
    QVERIFY(!view.events.contains(QStringLiteral("control block")));
    QVERIFY(view.readsForSend.isEmpty()); // no question is put
    if (forSend) {
        tick(PollPeriodTicks);
        QVERIFY(!line.takeWritten().contains(char(ControlsWriteCode)));
        return;
    }

    // The failure stands over routine polling...
    view.statusCalls.clear();
    inject(frame(ProcessReply, FrameValues{}));
    tick(2);
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    QVERIFY(view.statusCalls.isEmpty());
    QVERIFY(view.transferEnabled);
    // ...until the next news: a Get, here answered at once.
    LinkState = GetControls;
    answerNextPoll(frame(ControlsReply, ramp(3)));
    QCOMPARE(view.status, QString(ControlsReceivedText));
    QCOMPARE(ControlBlockKnown, 1);
}

void DeviceLinkTest::getSpoiledOnce_isReadAtTheSecondAttempt()
{
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    LinkState = GetControls;
    tick();
    QCOMPARE(line.takeWritten(), ControlsRequestBytes);
    inject(QByteArray(50, '\x55') + frame(ControlsReply, ramp(3)));
    tick(2);
    tick();
    QCOMPARE(line.takeWritten(), ControlsRequestBytes);
    inject(frame(ControlsReply, ramp(3)));
    tick(2);
    QCOMPARE(view.status, QString(ControlsReceivedText));
    QCOMPARE(ParamValues[1], 4);
    QVERIFY(!view.statusCalls.contains(QString(ReadFailedText)));
    // A later Get that fails has all its attempts again.
    LinkState = GetControls;
    for (int attempt = 1; attempt <= ControlsReadAttempts; ++attempt) {
        tick();
        QCOMPARE(line.takeWritten(), ControlsRequestBytes);
        inject(frame(ProcessReply, FrameValues{}));
        tick(2);
    }
    QCOMPARE(view.status, QString(ReadFailedText));
}

void DeviceLinkTest::lostConnection_turnsPagesStaleOnceUntilAControlsReply()
{
    ValuesStale = 0;
    view.statusCalls.clear();
    tick(20);
    QCOMPARE(ValuesStale, 1);
    QCOMPARE(view.events, QStringList{QStringLiteral("stale")}); // once per loss...
    // ...while the red text is rewritten on every tick that finds the link lost: 1 and 12 to 16
    QCOMPARE(view.statusCalls.count(NoConnectionText), 6);

    answerNextPoll(frame(ProcessReply, ramp(0)));
    QCOMPARE(ValuesStale, 1);
    LinkState = GetControls;
    answerNextPoll(frame(ControlsReply, ramp(0)));
    QCOMPARE(ValuesStale, 0);

    const qsizetype staleBefore = view.events.count(QStringLiteral("stale"));
    // The bound of 60 covers the loss at tick 57. The 20 ticks after it show that a link that
    // stays lost does not report again.
    for (int t = 0; t < 60 && ValuesStale == 0; ++t)
        tick();
    QCOMPARE(ValuesStale, 1);
    QCOMPARE(view.events.count(QStringLiteral("stale")), staleBefore + 1);
    tick(20);
    QCOMPARE(view.events.count(QStringLiteral("stale")), staleBefore + 1);
}

void DeviceLinkTest::lostConnection_turnsTheProcessValuesStaleOncePerLoss_data()
{
    QTest::addColumn<bool>("get");
    QTest::newRow("settings read with Get") << true;
    QTest::newRow("process replies only, the pages still stale from start") << false;
}

// The Overview and the Log stop showing and recording process values at the loss and take
// them up again with the next process reply, whether or not a "Get" came before.
void DeviceLinkTest::lostConnection_turnsTheProcessValuesStaleOncePerLoss()
{
    QFETCH(bool, get);
    tick(40); // no controller yet: nothing was live, nothing turns stale
    QVERIFY(view.events.isEmpty());
    // The second round shows that a new reply arms the signal again. In the row without "Get",
    // ValuesStale is 1 throughout, yet the signal is expected: having had a live link is enough
    // for it.
    for (int loss = 1; loss <= 2; ++loss) {
        answerNextPoll(frame(ProcessReply, ramp(loss)));
        if (get) {
            LinkState = GetControls;
            answerNextPoll(frame(ControlsReply, ramp(0)));
        }
        view.events.clear();
        tickUntilLost();
        tick(20);
        QCOMPARE(view.events.count(QStringLiteral("stale")), 1);
        QCOMPARE(ValuesStale, 1);
    }
}

void DeviceLinkTest::tickUntilLost()
{
    // The old text is cleared first, so that the loop ends on a loss shown now and not on one left
    // from before.
    view.status.clear();
    for (int t = 0; t < 60 && view.status != QString(NoConnectionText); ++t)
        tick();
    QCOMPARE(view.status, QString(NoConnectionText));
}

// The controller found after a loss may be another unit, or the same one restarted with
// other settings: what was read before is no longer known to be its.
void DeviceLinkTest::lostConnection_forgetsTheControlBlock_butNotAFileLoadedWhileNoneAnswers()
{
    ControlBlockKnown = 1; // a file loaded before any controller answered
    tick(20);
    QCOMPARE(ControlBlockKnown, 1);

    answerNextPoll(frame(ProcessReply, ramp(0)));
    tickUntilLost();
    QCOMPARE(ControlBlockKnown, 0);
    QCOMPARE(view.events.count(QStringLiteral("controls forgotten")), 1);

    // The block is forgotten at the moment of the loss, not on each tick without a link, so what
    // is loaded afterwards outlasts 40 ticks. The file loaded before the first reply was kept the
    // same way, until a live link was lost.
    ControlBlockKnown = 1; // loaded while the link is down: kept
    tick(40);
    QCOMPARE(ControlBlockKnown, 1);

    answerNextPoll(frame(ProcessReply, ramp(0)));
    LinkState = GetControls;
    answerNextPoll(frame(ControlsReply, ramp(0)));
    tickUntilLost();
    QCOMPARE(ControlBlockKnown, 0);
    QCOMPARE(view.events.count(QStringLiteral("controls forgotten")), 2);

    // A link lost with nothing known has nothing to forget.
    answerNextPoll(frame(ProcessReply, ramp(0)));
    tickUntilLost();
    QCOMPARE(view.events.count(QStringLiteral("controls forgotten")), 2);
}

void DeviceLinkTest::sendBeforeTheControlBlockWasRead_writesOnlyFlaggedProcessSettings()
{
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    // ControlBlockKnown is still 0, so this difference is passed over; writing the block would set
    // those neighbours to zero in the controller. The flagged setting goes out all the same, one
    // tick later.
    ParamValues[1] = 500; // a control stepped, its 199 neighbours zeros that nobody read
    ParamValues[ParamId::RealTime] = 720;
    ChangedFlags[ParamId::RealTime] = 1;
    LinkState = SendControls;
    tick();
    QVERIFY(line.takeWritten().isEmpty());
    QCOMPARE(LinkState, int32_t(SendControls2));
    tick();
    const QByteArray written = line.takeWritten();
    QCOMPARE(uint8_t(written.at(0)), uint8_t(ControlsWrite2Code));
    QCOMPARE(wireValue(written, 366 - 256), 720);
    QCOMPARE(DeviceValues[1], 0);
}

void DeviceLinkTest::cancelledGet_keepsTheControlBlock_data()
{
    QTest::addColumn<bool>("requestSent");
    QTest::newRow("before its request went out") << false;
    QTest::newRow("while its reply is on the way") << true;
}

void DeviceLinkTest::cancelledGet_keepsTheControlBlock()
{
    QFETCH(bool, requestSent);
    answerNextPoll(frame(ProcessReply, ramp(0)));
    LinkState = GetControls;
    if (requestSent) {
        tick();
        QCOMPARE(line.takeWritten(), ControlsRequestBytes);
    }
    ParamValues[5] = 55; // a controls file loaded now
    CancelPendingGet();
    QCOMPARE(LinkState, int32_t(Poll));
    const FrameValues controls = ramp(-300, 3);
    if (requestSent) {
        inject(frame(ControlsReply, controls));
        tick(2);
        QCOMPARE(ParamValues[5], 55);
        QCOMPARE(DeviceValues[5], 0);
        QVERIFY(view.status != QString(ControlsReceivedText));
        QVERIFY(!view.statusCalls.contains(QString(ReadFailedText))); // given up, not failed
    }
    tick();
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);

    // A later "Get" is answered as ever.
    answerNextPoll(frame(ProcessReply, ramp(0)));
    LinkState = GetControls;
    answerNextPoll(frame(ControlsReply, controls));
    QCOMPARE(ParamValues[5], controls[5]);
}

void DeviceLinkTest::sendConfirmedOrNot(const QByteArray& echo, int realTime)
{
    FrameValues device{};
    device[ParamId::RealTime - ProcessBlockStart] = 700;
    answerNextPoll(frame(ProcessReply, device));
    ControlBlockKnown = 1;
    ValuesStale = 0;
    LinkState = SendControls;
    tick(); // the control block goes out when it differs
    if (!line.takeWritten().isEmpty() && !echo.isEmpty()) {
        inject(echo);
        tick(2);
    }
    for (int i = 0; i < PollPeriodTicks && LinkState != Poll; ++i)
        tick(); // the process-block settings go out when flagged
    line.takeWritten();
    device[ParamId::RealTime - ProcessBlockStart] = realTime;
    answerNextPoll(frame(ProcessReply, device));
}

void DeviceLinkTest::send_saysConfirmedOnlyWhenTheControllerConfirmedEveryWrite_data()
{
    QTest::addColumn<bool>("control");     // "Supply air 1" stepped
    QTest::addColumn<bool>("clock");       // "Real time" stepped
    QTest::addColumn<int>("echoOffset");   // added to the echoed value 1; -1: no echo comes
    QTest::addColumn<int>("reportedTime"); // in the process reply after the writes
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("control block echoed") << true << false << 0 << 700 << true;
    QTest::newRow("clock held by the next reply") << false << true << 0 << 720 << true;
    QTest::newRow("both confirmed") << true << true << 0 << 720 << true;
    QTest::newRow("echo differs") << true << false << 1 << 700 << false;
    QTest::newRow("echo differs, clock held") << true << true << 1 << 720 << false;
    QTest::newRow("no echo") << true << false << -1 << 700 << false;
    QTest::newRow("the reply does not hold the clock") << false << true << 0 << 700 << false;
    QTest::newRow("nothing differed: nothing written") << false << false << 0 << 700 << false;
}

void DeviceLinkTest::send_saysConfirmedOnlyWhenTheControllerConfirmedEveryWrite()
{
    QFETCH(bool, control);
    QFETCH(bool, clock);
    QFETCH(int, echoOffset);
    QFETCH(int, reportedTime);
    QFETCH(bool, confirmed);
    FrameValues echo{};
    if (control) {
        ParamValues[1] = 5010;
        echo[1] = 5010 + std::max(echoOffset, 0);
    }
    if (clock) {
        ParamValues[ParamId::RealTime] = 720;
        ChangedFlags[ParamId::RealTime] = 1;
    }
    view.statusCalls.clear();
    sendConfirmedOrNot(echoOffset < 0 ? QByteArray() : frame(WriteEcho, echo), reportedTime);
    QCOMPARE(view.statusCalls.contains(QString(SendConfirmedText)), confirmed);
    if (confirmed) {
        QCOMPARE(view.status, QString(SendConfirmedText));
        QCOMPARE(view.colour, StatusGreen);
    }
}

void DeviceLinkTest::sendConfirmed_standsOverPolling_untilAStepOrALoss()
{
    ParamValues[1] = 5010;
    sendConfirmedOrNot(frame(WriteEcho, FrameValues{0, 5010}), 700);
    QCOMPARE(view.status, QString(SendConfirmedText));
    for (int poll = 0; poll < 3; ++poll)
        answerNextPoll(frame(ProcessReply, FrameValues{}));
    QCOMPARE(view.status, QString(SendConfirmedText));

    ParamValues[1] = 5020; // a step: what is shown is no longer what was confirmed
    tick();
    QVERIFY(view.status != QString(SendConfirmedText));
    ParamValues[1] = 5010;
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    QCOMPARE(view.status, QString(ProcessReceivedText));

    // A second Send confirmed, then the controller falls silent.
    ParamValues[2] = 300;
    LinkState = SendControls;
    tick();
    QVERIFY(!line.takeWritten().isEmpty());
    inject(frame(WriteEcho, FrameValues{0, 5010, 300}));
    tick(3);
    QCOMPARE(view.status, QString(SendConfirmedText));
    tickUntilLost();
    QCOMPARE(view.status, QString(NoConnectionText));
    QCOMPARE(view.colour, StatusRed);
}

void DeviceLinkTest::readForSend_takesTheControllersBlockAsItsCopy_keepsTheWorkingValues_andWaitsForTheAnswer_data()
{
    QTest::addColumn<QString>("meanwhile"); // before the question is answered
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("OK") << "" << true << true;
    QTest::newRow("Cancel") << "" << false << false;
    QTest::newRow("OK after the link was lost") << "loss" << true << false;
    QTest::newRow("OK after the port changed") << "port" << true << false;
}

void DeviceLinkTest::readForSend_takesTheControllersBlockAsItsCopy_keepsTheWorkingValues_andWaitsForTheAnswer()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, answer);
    QFETCH(bool, written);
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    LinkState = GetControls;
    const FrameValues read = ramp(5000, 0);
    answerNextPoll(frame(ControlsReply, read));
    ParamValues[1] = 5210; // the engineer's change
    FrameValues held = read; // the controller restarted with other settings
    held[2] = 6000;

    LinkState = ReadBeforeSend;
    view.transferEnabled = false;
    tick();
    QCOMPARE(line.takeWritten(), ControlsRequestBytes);
    QCOMPARE(view.status, QString(ReadingControlsText));
    const qsizetype eventsBefore = view.events.size();
    inject(frame(ControlsReply, held));
    tick(2);
    QCOMPARE(view.readsForSend, QList<QList<int32_t>>{QList<int32_t>(read.begin(), read.end())});
    QCOMPARE(DeviceValues[2], 6000);
    QCOMPARE(ParamValues[1], 5210);
    QCOMPARE(ParamValues[2], 5000);
    QCOMPARE(view.status, QString(ControlsReceivedText));
    QVERIFY(view.transferEnabled);
    QCOMPARE(view.events.mid(eventsBefore), QStringList{}); // no new block: the working values stay
    QCOMPARE(LinkState, int32_t(Poll));
    tick(); // polling goes on while the question is open
    QCOMPARE(line.takeWritten(), ProcessRequestBytes);
    inject(frame(ProcessReply, FrameValues{}));
    tick(2);

    if (meanwhile == QLatin1String("loss"))
        tickUntilLost();
    else if (meanwhile == QLatin1String("port"))
        PortDeviceChanged(view);
    if (answer)
        QCOMPARE(SendAfterQuestion(view), written);
    else
        SendQuestionCancelled();
    if (!written && answer)
        QCOMPARE(view.status, QString(SendGivenUpText));
    QByteArray sent;
    for (int t = 0; t <= PollPeriodTicks; ++t) {
        tick();
        sent += line.takeWritten();
    }
    QCOMPARE(sent.startsWith(char(ControlsWriteCode)), written);
    if (written) {
        FrameValues working = held;
        working[1] = 5210;
        working[2] = 5000;
        QCOMPARE(sent.left(FrameLength), frame(ControlsWriteCode, working));
    }
    QVERIFY(!SendAfterQuestion(view)); // one answer, one write
}

// A block not known is never written: its copy is not replaced either, so that the pages do
// not show its stale working values as changes; the question lists process settings alone.
void DeviceLinkTest::readForSend_ofABlockNotKnown_leavesItsCopy()
{
    answerNextPoll(frame(ProcessReply, FrameValues{}));
    LinkState = ReadBeforeSend;
    answerNextPoll(frame(ControlsReply, ramp(5000, 0)));
    QCOMPARE(view.readsForSend, QList<QList<int32_t>>{QList<int32_t>{}});
    QCOMPARE(DeviceValues[1], 0);
    QCOMPARE(ControlBlockKnown, 0);
    QVERIFY(SendAfterQuestion(view));
}
