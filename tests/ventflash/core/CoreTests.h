/*
 * Declares the Qt Test classes for the uploader's core: the hex file loader, the boot protocol
 * exchange, upload progress and the settings file. Qt Test runs the private slots in the order
 * they stand here. A slot whose name ends in _data is not a test but supplies the rows for the
 * slot of the same name, so the two must be renamed together.
 */
#pragma once
#include <QObject>
#include <QTemporaryDir>

class HexLoaderTest : public QObject {
    Q_OBJECT
private slots:
    /* Qt Test calls this once before the other slots; if it fails, none of them runs. */
    void initTestCase();
    void load_decodesAndReports_data();
    void load_decodesAndReports();
    void fixtures_loadAsTheirReportSays_data();
    void fixtures_loadAsTheirReportSays();
    void unopenableFile_leavesTheImageEmptyAndTheLogUntouched_data();
    void unopenableFile_leavesTheImageEmptyAndTheLogUntouched();
    void validFiles_decodeAsObjcopyDecodesThem_data();
    void validFiles_decodeAsObjcopyDecodesThem();
    void malformedDigits_nearTheLimit_stayInsideTheImage();
    void randomBytes_neverReachOutsideTheImage();

private:
    /* One folder for the whole class, removed with the object. Files made for one row are still
       there for the next. */
    QTemporaryDir m_dir;
};

class BootProtocolTest : public QObject {
    Q_OBJECT
private slots:
    /* Runs before each test and again before each data row, so no row starts from the exchange
       another one left. */
    void init();
    void upload_sendsExactBytes_andLogsEachBlock_data();
    void upload_sendsExactBytes_andLogsEachBlock();
    void imageOver256Pages_usesBothBytesOfPageNumbers();
    void waitingLines_showOnlyWhileTheAckIsOutstanding();
    void nack_endsTheUploadAtOnce_sayingWhatWasRefused_data();
    void nack_endsTheUploadAtOnce_sayingWhatWasRefused();
    void timeOut_isATime_howeverTheBytesArrive_data();
    void timeOut_isATime_howeverTheBytesArrive();
    void silentDevice_timesOutAtStep41_havingSentOnlyTheSyncByte();
    void twoBytesInOneEvent_hideTheAck();
    void emptyImage_startsNothing();
    void stopThenStart_sendsTheSyncByteFirst();
    void closedPort_sendsNothing_andTimesOut();
    void ack_sendsWhatFollowsAtOnce_withoutWaitingForATick();
    void verify_readsTheWrittenRangeBack_data();
    void verify_readsTheWrittenRangeBack();
    void verify_nackToReadMemory_isRefusedAsReadProtection_data();
    void verify_nackToReadMemory_isRefusedAsReadProtection();
};

class UploadProgressTest : public QObject {
    Q_OBJECT
private slots:
    void describe_givesFractionTextAndTimeLeft_data();
    void describe_givesFractionTextAndTimeLeft();
    void title_showsThePercentOnlyWhileRunning();
    void tracker_timesThePhases_andTheTimeLeftCountsDownSteadily();
};

class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void values_keepWindowsPaths_namesMatchInAnyCase();
    void setValue_keepsOtherSectionsAndKeys();
    void missingOrUnwritableFile_isReported();
    void fullDisk_failsTheSave_andKeepsTheOldFileWhole();
    void settingsFile_besideTheProgramWhereWritable_elseInTheConfigFolder_data();
    void settingsFile_besideTheProgramWhereWritable_elseInTheConfigFolder();

private:
    QTemporaryDir m_dir;
};
