// The log file's codec without a window: known bytes, damaged and foreign files.
#include "LogFileBytes.h"
#include "LogRecovery.h"
#include "LogTests.h"
#include "PlantedFiles.h"
#include "TestFiles.h"
#include "ValueStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// A whole log of `count` points one second apart.
QByteArray longLog(int count)
{
    // The header must state the same count as the loop below writes, since a file with fewer
    // records than its header counts is refused.
    QByteArray bytes = header(count, 14);
    bytes.reserve(LogHeaderSize + LogRecordSize * count);
    for (int i = 0; i < count; ++i)
        bytes += record(46371.5 + i / 86400.0, 14);
    return bytes;
}

} // namespace

// Qt Test runs each slot ending in _data first to fill the rows, then its partner once per row.
// The table slots touch only their own locals; the first test also uses the recorder's global
// LogSeries and ParamValues.
class LogCodecTest : public QObject {
    Q_OBJECT
private slots:
    void encode_emptyLogIsTheHeaderAlone_onePointIs132Bytes()
    {
        // LogSeries outlives a test, and a failed QCOMPARE returns before the reset at the end, so
        // the test clears it before relying on it being empty.
        ResetLogRecorder();
        // Twelve bytes: four of magic, the point count 0, then the series count 14 (0e), both low
        // byte first.
        QCOMPARE(EncodeLog(LogSeries), QByteArray::fromHex("0770feef000000000e000000"));
        setSampleValues(ParamValues);
        TakeSample(46371.5, ParamValues);
        QCOMPARE(EncodeLog(LogSeries).toHex(), OnePointFile.toHex());
        ResetLogRecorder();
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("points");     // -1: refused
        QTest::addColumn<int>("seriesFilled");
        QTest::newRow("empty log") << header(0, 14) << 0 << 0;
        QTest::newRow("one point") << OnePointFile << 1 << 14;
        QTest::newRow("negative N: empty") << header(-5, 14) << 0 << 0;
        // Fewer series than 14 are accepted: ys[0] to ys[2] get two values each, ys[3] to ys[13]
        // stay empty.
        QTest::newRow("S = 3 fills three series") << header(2, 3) + record(46371.5, 3) + record(46371.6, 3) << 2 << 3;
        QTest::newRow("S = 0: times only") << header(1, 0) + record(46371.5, 0) << 1 << 0;
        QTest::newRow("bytes after the records are not read") << OnePointFile + "trailing" << 1 << 14;
        QTest::newRow("S = 20") << header(1, 20) + record(46371.5, 20) << -1 << 0;
        QTest::newRow("S = -1") << header(1, -1) + record(46371.5, 14) << -1 << 0;
        // One point takes 12 + 15 * 8 = 132 bytes, so 131 leaves the last value one byte short.
        QTest::newRow("cut inside the last record") << OnePointFile.left(131) << -1 << 0;
        QTest::newRow("second record missing") << header(2, 14) + record(46371.5, 14) << -1 << 0;
        // 2147483647 records of 120 bytes come to about 258 GB, a product that does not fit 32
        // bits. The size check must neither wrap around nor lead to an allocation for that count.
        QTest::newRow("N of 2^31 - 1 in a short file") << header(0x7fffffff, 14) + record(46371.5, 14) << -1 << 0;
        QTest::newRow("more points than a run takes") << longLog(LogPointLimit + 2) << LogPointLimit + 2 << 14;
        QTest::newRow("header cut") << header(0, 14).left(8) << -1 << 0;
        QTest::newRow("empty file") << QByteArray() << -1 << 0;
        QTest::newRow("three bytes of the magic") << QByteArray::fromHex("0770fe") << -1 << 0;
        QTest::newRow("a controls file") << QByteArray::fromHex("881300005802000032000000") + QByteArray(792, '\1') << -1 << 0;
        QTest::newRow("a CSV sheet") << QByteArray("\"M01\";\"Supply air 1\";\"5000 m3/h\"\r\n") << -1 << 0;
        QTest::newRow("x not a number") << header(1, 1) + doubles({std::nan(""), 1}) << -1 << 0;
        // x counts days, as the 86400 seconds per unit above show, so 3e6 lies some 8,200 years
        // after day 0.
        QTest::newRow("x beyond the year 9999") << header(1, 1) + doubles({3e6, 1}) << -1 << 0;
        QTest::newRow("y infinite") << header(1, 1) + doubles({46371.5, HUGE_VAL}) << -1 << 0;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, points);
        QFETCH(int, seriesFilled);
        LogPoints decoded;
        decoded.x = {1.0}; // must stay as it is when the file is refused
        QCOMPARE(DecodeLog(bytes, decoded), points >= 0);
        if (points < 0) {
            QCOMPARE(decoded.x, std::vector<double>{1.0});
            return;
        }
        QCOMPARE(static_cast<int>(decoded.x.size()), points);
        // Series the file does not carry must be empty, not filled with zeros to the length of x.
        for (int k = 0; k < LogSeriesCount; ++k)
            QCOMPARE(static_cast<int>(decoded.ys[k].size()), k < seriesFilled ? points : 0);
    }

    // A log longer than a run loads in full from a file; the read stops at the file's size
    // ceiling without allocating for it.
    void loadLogFile_readsEveryPointOfALongLog_andNoFileBeyondTheCeiling()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.LOG"));
        const int count = 3 * (LogPointLimit + 1);
        QVERIFY(WriteFileSafely(path, longLog(count)));
        LogPoints points;
        QCOMPARE(LoadLogFile(path, points), FileLoad::Loaded);
        // Series 13 is the last in a record, so its length shows that records were read to their
        // end.
        QCOMPARE(static_cast<int>(points.ys[13].size()), count);
        // QCOMPARE allows doubles a relative difference of 1e-12, here about 4 ms, so a last point
        // that is one second off still fails.
        QCOMPARE(points.x.back(), 46371.5 + (count - 1) / 86400.0);

        QFile huge(dir.filePath(QStringLiteral("huge.LOG")));
        // The header alone is a valid empty log, so only the file's size can be the reason for the
        // refusal below.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write(header(0, 14)) == LogHeaderSize);
        QVERIFY(huge.resize(LogFileMaxSize + 1)); // sparse: takes no disk space
        huge.close();
        LogPoints untouched;
        QCOMPARE(LoadLogFile(huge.fileName(), untouched), FileLoad::CannotRead);
        QVERIFY(untouched.x.empty());
    }

    // Neither a log picked with "Load Log" nor the recovery file at start may wait for a
    // FIFO's writer or read a device without end.
    void fifoOrDevice_asALogOrTheRecoveryFile_cannotRead_data()
    {
        QTest::addColumn<Planted>("kind");
        QTest::addColumn<bool>("recovery");
        QTest::newRow("FIFO as a log file") << Planted::Fifo << false;
        QTest::newRow("link to /dev/zero as a log file") << Planted::ZeroDevice << false;
        QTest::newRow("FIFO as recovery.LOG") << Planted::Fifo << true;
        QTest::newRow("link to /dev/zero as recovery.LOG") << Planted::ZeroDevice << true;
    }

    // Covers both loaders with the same planted path; in the recovery rows start() must then fail
    // on it as well.
    void fifoOrDevice_asALogOrTheRecoveryFile_cannotRead()
    {
#ifndef Q_OS_UNIX
        QSKIP("FIFOs and /dev/zero are POSIX's.");
#else
        QFETCH(Planted, kind);
        QFETCH(bool, recovery);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("planted.LOG"));
        plant(kind, path);
        LogPoints points;
        // Set up before the first open, because opening a FIFO for reading normally blocks until a
        // writer comes, which would hang the whole test run.
        FifoWatchdog watchdog(path);
        QCOMPARE(recovery ? LoadRecoveryFile(path, points) : LoadLogFile(path, points), FileLoad::CannotRead);
        // "Start Log" writes the recovery file afresh: it neither waits for a reader nor
        // writes into a device.
        if (recovery)
            QVERIFY(!LogRecoveryFile(path).start());
        // Asked after the load and the start, so that it covers both opens.
        QVERIFY2(!watchdog.fired(), "an open waited for the FIFO's other end");
        QVERIFY(points.x.empty());
        // A regular file here would mean that the planted FIFO or link had been replaced.
        QVERIFY(!QFileInfo(path).isFile());
#endif
    }

    // The recovery file: a header that counts no points, then each sample's record as it
    // comes; read back, every whole record counts and a record cut by a crash does not.
    void recoveryFile_appendsEachSample_andReadsBackEveryWholeRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ventrova/recovery.LOG"));
        LogRecoveryFile file(path);
        QVERIFY(file.start()); // the folder is made
        QCOMPARE(readAll(path), header(0, 14));
#ifdef Q_OS_UNIX
        // The engineer's samples: for the user alone.
        QVERIFY(isPrivate(path) && isPrivate(QFileInfo(path).absolutePath()));
#endif
        // Each series gets its own value, 0.5 up to 13.5, so a record written in the wrong order
        // would show.
        double ys[LogSeriesCount];
        for (int k = 0; k < LogSeriesCount; ++k)
            ys[k] = k + 0.5;
        QVERIFY(file.append(46371.5, ys));
        QVERIFY(file.append(46371.6, ys));
        // Reading through a second handle sees only what append() has already passed on to the
        // system, not what still sits in a buffer.
        const QByteArray bytes = readAll(path); // read while the file is still open, as after a crash
        QCOMPARE(bytes.size(), LogHeaderSize + 2 * LogRecordSize);
        // The header still counts 0 points after two appends. DecodeLog takes such a header as an
        // empty log, so DecodeRecovery has to count records by the file's length.
        QCOMPARE(bytes.left(LogHeaderSize), header(0, 14));
        LogPoints points;
        QVERIFY(DecodeRecovery(bytes, points));
        QCOMPARE(points.x, (std::vector<double>{46371.5, 46371.6}));
        QCOMPARE(points.ys[13], (std::vector<double>{13.5, 13.5}));
        // 251 bytes leave 239 after the header: one whole record of 120 and a cut one of 119,
        // which is dropped.
        QVERIFY(DecodeRecovery(bytes.chopped(1), points));
        QCOMPARE(points.x, std::vector<double>{46371.5});
        // A header with only a cut record is still accepted: the result is an empty log, and the
        // point decoded before is cleared.
        QVERIFY(DecodeRecovery(header(0, 14) + QByteArray(LogRecordSize - 1, 'x'), points));
        QVERIFY(points.x.empty());
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther)); // an earlier version's
        QVERIFY(file.start()); // a new run starts from the header again
        QCOMPARE(readAll(path), header(0, 14));
#ifdef Q_OS_UNIX
        // start() must tighten the rights of a file that already exists, not just set them when it
        // creates one.
        QVERIFY(isPrivate(path));
#endif
        file.remove();
        QVERIFY(!QFile::exists(path));
        // After remove() an append reports failure instead of making the file again without a
        // header.
        QVERIFY(!file.append(46371.5, ys));
    }

    void recoveryFile_refusesWhatNoRunWrote_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray wrongMagic = header(0, 14) + record(46371.5, 14);
        wrongMagic[0] = 0;
        QByteArray nanValue = header(0, 14) + record(46371.5, 14);
        // Offset 12 + 8 skips the header and the record's x, so the first value becomes NaN while
        // the time stays good.
        nanValue.replace(LogHeaderSize + 8, 8, doubles({std::nan("")}));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut header") << header(0, 14).left(11);
        QTest::newRow("not a log") << wrongMagic;
        // DecodeLog accepts fewer series, but start() writes a header with 14, so a recovery file
        // with any other number is refused.
        QTest::newRow("13 values per point") << header(0, 13) + record(46371.5, 13);
        QTest::newRow("a value that is no number") << nanValue;
    }
    // The point set beforehand shows that a refused file leaves the caller's data alone.
    void recoveryFile_refusesWhatNoRunWrote()
    {
        QFETCH(QByteArray, bytes);
        LogPoints points;
        points.x = {1};
        QVERIFY(!DecodeRecovery(bytes, points));
        QCOMPARE(points.x, std::vector<double>{1}); // untouched
    }

    // record() gives series k the value x + k + 1, so ys[1] is x + 2. If only the times were
    // sorted, ys[1] would still begin with 46373.7.
    void decode_putsPointsInTimeOrder_eachValueWithItsTime()
    {
        const QByteArray bytes = header(3, 2) + record(46371.7, 2) + record(46371.5, 2) + record(46371.6, 2);
        LogPoints decoded;
        QVERIFY(DecodeLog(bytes, decoded));
        QCOMPARE(decoded.x, (std::vector<double>{46371.5, 46371.6, 46371.7}));
        QCOMPARE(decoded.ys[1], (std::vector<double>{46373.5, 46373.6, 46373.7}));
    }

    // A loaded log breaks its line where a step exceeds 1.5 times the run's interval, which
    // the file does not keep: the steps around stand for it.
    void gapBreaks_data()
    {
        QTest::addColumn<QList<double>>("seconds"); // sample times after noon
        // A break is named by the time of the first sample after the gap, not the last one before
        // it.
        QTest::addColumn<QList<double>>("breaksAt");
        QTest::newRow("steady 10 s run") << QList<double>{0, 10, 20, 30} << QList<double>{};
        QTest::newRow("5 min down between two parts") << QList<double>{0, 10, 20, 30, 330, 340, 350}
                                                      << QList<double>{330};
        // The step from 10 to 24 is 14 s, under the limit of 1.5 * 10 = 15 s.
        QTest::newRow("a late sample within 1.5 steps") << QList<double>{0, 10, 24, 34, 44} << QList<double>{};
        // The step from 20 to 35.5 is 15.5 s, just over those 15 s.
        QTest::newRow("just over 1.5 steps") << QList<double>{0, 10, 20, 35.5, 45.5, 55.5} << QList<double>{35.5};
        QTest::newRow("two gaps in a 60 s run") << QList<double>{0, 60, 120, 1000, 1060, 1120, 5000, 5060}
                                                << QList<double>{1000, 5000};
        // A single step has no neighbours to be measured against, so even 600 s makes no break.
        QTest::newRow("two samples: no interval known") << QList<double>{0, 600} << QList<double>{};
        // The zero step must not count as the interval, or each 10 s step would break the line;
        // only the 180 s step does.
        QTest::newRow("two samples at one time") << QList<double>{0, 0, 10, 20, 200} << QList<double>{200};
        // The 60 s step after 40 is six times the steps before it but equal to those after it, so
        // it is a new interval and no gap.
        QTest::newRow("continued at 60 s after 10 s") << QList<double>{0, 10, 20, 30, 40, 100, 160, 220, 280}
                                                     << QList<double>{};
        // Here the step of 860 s exceeds 1.5 times the interval on either side, 15 s before and 90
        // s after.
        QTest::newRow("down, then continued at 60 s") << QList<double>{0, 10, 20, 30, 40, 900, 960, 1020, 1080}
                                                      << QList<double>{900};
    }
    void gapBreaks()
    {
        QFETCH(QList<double>, seconds);
        QFETCH(QList<double>, breaksAt);
        // Turns seconds after noon into day numbers. Input and expected times both go through it,
        // so equal seconds give identical doubles and the vectors can be compared exactly.
        const auto serial = [](double s) { return 46371.5 + s / 86400.0; };
        std::vector<double> x, expected;
        for (double s : seconds)
            x.push_back(serial(s));
        for (double s : breaksAt)
            expected.push_back(serial(s));
        QCOMPARE(LogGapBreaks(x), expected);
    }
};

// The class is defined in this .cpp, so other files get it through this function. The object has
// no parent: the caller has to delete it.
QObject* newLogCodecTest() { return new LogCodecTest; }

#include "LogCodecTest.moc"
