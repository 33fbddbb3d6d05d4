/*
 * Gives Qt Test three classes whose private slots it runs as tests, in the order declared. A slot
 * ending in _data fills the table for the slot of the same name without that ending, which then
 * runs once for each row. initTestCase() runs once before a class's tests, init() again before
 * each test and row.
 */
#pragma once
#include <QObject>
#include <QTemporaryDir>

class HexLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void load_decodesAndReports_data();
    void load_decodesAndReports();
    void unopenableFile_leavesTheImageEmptyAndTheLogUntouched();
    void validFiles_decodeAsObjcopyDecodesThem_data();
    void validFiles_decodeAsObjcopyDecodesThem();
    void malformedDigits_nearTheLimit_stayInsideTheImage();
    void randomBytes_neverReachOutsideTheImage();

private:
    QTemporaryDir m_dir;
};

/* The protocol under test keeps its state in globals, so init() has to reset them between tests. */
class BootProtocolTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void upload_sendsExactBytes_andLogsEachBlock_data();
    void upload_sendsExactBytes_andLogsEachBlock();
    void imageOver256Pages_usesBothBytesOfPageNumbers();
    void waitingLines_showOnlyWhileTheAckIsOutstanding();
    void nack_isWaitedOut_untilTheBudgetEnds_data();
    void nack_isWaitedOut_untilTheBudgetEnds();
    void silentDevice_timesOutAtStep41_havingSentOnlyTheSyncByte();
    void twoBytesInOneEvent_hideTheAck();
    void stopThenStart_sendsTheSyncByteFirst();
    void closedPort_sendsNothing_andTimesOut();
};

class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void values_readAsWrittenByTheEarlierProgram();
    void setValue_keepsOtherSectionsAndKeys();
    void missingOrUnwritableFile_isReported();

private:
    QTemporaryDir m_dir;
};
