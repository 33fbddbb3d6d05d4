#pragma once
#include "DeviceLink.h"
#include "FakeSerialLine.h"
#include "FrameBytes.h"
#include "ValueNews.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>


class FramesTest : public QObject {
    Q_OBJECT
private slots:
    void requests_carryTheirFixedChecksums_data();
    void requests_carryTheirFixedChecksums();
    void values_travelAsLow16BitsHighByteFirst_data();
    void values_travelAsLow16BitsHighByteFirst();
    void checksum_holdsForBuiltFramesAndFailsOnAnyChangedByte();
    void receive_appendsEachPieceWhole_inOrder_upToTheLimit_data();
    void receive_appendsEachPieceWhole_inOrder_upToTheLimit();
};

// Records what DeviceLink shows, so that a tick can be checked without a window, and
// (through DeviceLinkTest) the news it tells.
class RecordingView final : public LinkView {
public:
    void showReceived(int count) override { received = count; }
    void showStatus(const char* text, StatusColour colour) override;
    void enableTransfer(bool enabled) override { transferEnabled = enabled; }
    void controlsReadForSend(std::span<const int32_t> madeAgainst) override
    {
        readsForSend << QList<int32_t>(madeAgainst.begin(), madeAgainst.end());
    }

    int received = -1;
    QString status;
    StatusColour colour = 0;
    QStringList statusCalls; // every text shown, in order
    bool transferEnabled = false;
    QStringList events; // the news told, in order
    QList<ForgetReason> forgetReasons; // of every "controls forgotten"
    QList<QList<int32_t>> readsForSend; // the block each Send's read was made against
};

class DeviceLinkTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and cleanup after it, and does so for every
    // data row too, so rows can't lean on each other.
    void init();
    void cleanup();

    void polling_examinesAReplyAfterAQuietTickAndAsksAgainOneTickLater();
    void silentController_showsLossAtThe57thTickAfterTheLastGoodFrame();
    void noController_showsReading11TicksThenLost4Ticks();
    void closedPort_sendsNothingAndShowsLossFromTheFirstTick();
    void get_requestsControlsAtOnceAndFillsTheControlBlock();
    void sendWithNothingChanged_writesNothingAndPollsOnTheThirdTick();
    void writeEcho_confirmsValuesUpToTheFirstDifference_data();
    void writeEcho_confirmsValuesUpToTheFirstDifference();
    void controlsWrite_carriesTheLow16BitsOfAWideValue();
    void controlsWrite2_sendsFlaggedSettingsBesideMarkersAndClearsFlags();
    void processReply_keepsAFlaggedSettingUntilTheDeviceAgrees();
    void processReplyWhileGetPending_isStoredButButtonsStayDisabled();
    void dueRequest_cutsASlowReplyWhichIsThenDropped();
    void flood_holdsTheCountAt799AndFormsNoFrame();
    void frameThatAnswersNoRequest_isDroppedAsABadChecksumIs_data();
    void frameThatAnswersNoRequest_isDroppedAsABadChecksumIs();
    void failedGet_asksAgainAtOnce_thenSaysSoUntilNews_data();
    void failedGet_asksAgainAtOnce_thenSaysSoUntilNews();
    void getSpoiledOnce_isReadAtTheSecondAttempt();
    void readForSend_takesTheControllersBlockAsItsCopy_keepsTheWorkingValues_andWaitsForTheAnswer_data();
    void readForSend_takesTheControllersBlockAsItsCopy_keepsTheWorkingValues_andWaitsForTheAnswer();
    void readForSend_ofABlockNotKnown_leavesItsCopy();
    void lostConnection_turnsPagesStaleOnceUntilAControlsReply();
    void lostConnection_turnsTheProcessValuesStaleOncePerLoss_data();
    void lostConnection_turnsTheProcessValuesStaleOncePerLoss();
    void lostConnection_forgetsTheControlBlock_butNotAFileLoadedWhileNoneAnswers();
    void sendBeforeTheControlBlockWasRead_writesOnlyFlaggedProcessSettings();
    void cancelledGet_keepsTheControlBlock_data();
    void cancelledGet_keepsTheControlBlock();
    void send_saysConfirmedOnlyWhenTheControllerConfirmedEveryWrite_data();
    void send_saysConfirmedOnlyWhenTheControllerConfirmedEveryWrite();
    void sendConfirmed_standsOverPolling_untilAStepOrALoss();

private:
    void tick(int count = 1);
    void inject(const QByteArray& bytes) { line.inject(bytes); }
    // A request answered and its reply examined: the link is live, the next tick asks again.
    void answerNextPoll(const QByteArray& reply);
    // Ticks until the link is found lost (at most 60 ticks).
    void tickUntilLost();
    // A "Send" of the control block, read before, with value 1 changed, and of "Real time"
    // set to 720, with a live controller that echoes the first write as `echo` (none when
    // empty) and then reports `realTime` in its next process reply.
    void sendConfirmedOrNot(const QByteArray& echo, int realTime);

    // Members of the one test object outlive a single test function, so whatever must start fresh
    // has to be reset between functions.
    FakeSerialLine line;
    RecordingView view;
};
