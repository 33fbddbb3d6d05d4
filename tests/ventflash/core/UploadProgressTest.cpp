/*
 * Checks what the user is told about an upload: the bar's fraction, the text, the time left and
 * the window title. A table of hand-built snapshots goes through DescribeUpload, so a row needs
 * neither a port nor a clock. The title test hands a snapshot and its description on to
 * UploadWindowTitle. The last test feeds UploadTracker phases, block counts and made-up times in
 * the order of a real upload, because the tracker keeps state between calls, and describes the
 * snapshots it returns.
 */
#include "CoreTests.h"
#include "UploadProgress.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

// Lets a snapshot be a column of a test table; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(UploadSnapshot)

namespace {

const QString Caption = QStringLiteral("Ventrova XL Uploader v2.00");

// An image of 256 KiB and one byte: 129 pages to erase and 1025 blocks, the last one
// holding that byte.
constexpr int32_t ImageEnd256k = 0x40001;
constexpr int32_t Pages256k = 129;
constexpr int32_t Blocks256k = 1025;

UploadSnapshot upload256k(UploadPhase phase, int32_t blocksDone, double phaseSeconds, double lastBlockSeconds = 0)
{
    UploadSnapshot upload;
    upload.phase = phase;
    upload.pages = Pages256k;
    upload.blocksDone = blocksDone;
    upload.totalBlocks = Blocks256k;
    upload.imageBytes = ImageEnd256k;
    // The total differs from the phase time by 4 s, so a text that mixed them up would show: 166.4
    // s in the phase must read 2:50, not 2:46.
    upload.seconds = 4 + phaseSeconds;
    upload.phaseSeconds = phaseSeconds;
    upload.lastBlockSeconds = lastBlockSeconds;
    // An upload that ended, ended while writing unless a row says otherwise.
    const bool running = phase == UploadPhase::Sync || phase == UploadPhase::Erase || phase == UploadPhase::Write
        || phase == UploadPhase::Verify;
    upload.furthest = running ? phase : UploadPhase::Write;
    return upload;
}

UploadSnapshot verified(UploadSnapshot upload, int32_t blocksVerified, UploadPhase furthest = UploadPhase::Verify)
{
    upload.verify = true;
    upload.blocksVerified = blocksVerified;
    upload.furthest = furthest;
    return upload;
}

const QString Incomplete = QStringLiteral("\nThe controller now holds an incomplete program and needs a complete upload before it runs.");

} // namespace

void UploadProgressTest::describe_givesFractionTextAndTimeLeft_data()
{
    QTest::addColumn<UploadSnapshot>("upload");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("secondsLeft");

    // The erase of 129 pages is expected to take 3.2 s against 157 s of writing at
    // 19,200 baud: 2.0 % of the bar.
    const double erase = 0.02008;
    // Writing fills what the erase leaves of the bar: 0.02008 + 0.97992 * 150 / 1025 = 0.1635.
    const double at150 = erase + (1 - erase) * 150 / 1025;
    using P = UploadPhase;
    // In the last column -1 means that no time left is given; 0 is kept for a finished upload.
    QTest::newRow("idle") << upload256k(P::Idle, 0, 0) << 0.0 << "" << -1.0;
    QTest::newRow("start: waiting for the sync ACK") << upload256k(P::Sync, 0, 0) << 0.0
                                                   << "Waiting for the boot loader…" << -1.0;
    QTest::newRow("erase begins") << upload256k(P::Erase, 0, 0) << 0.0 << "Erasing 129 pages…" << -1.0;
    // 129 pages at 25 ms each are 3.225 s, and 1.6125 s is half of that.
    QTest::newRow("erase at half its expected time") << upload256k(P::Erase, 0, 1.6125) << erase / 2
                                                     << "Erasing 129 pages…" << -1.0;
    QTest::newRow("erase longer than expected waits at its share")
        << upload256k(P::Erase, 0, 30) << erase << "Erasing 129 pages…" << -1.0;
    QTest::newRow("writing, no block acknowledged yet")
        << upload256k(P::Write, 0, 0.1) << erase << "Writing 0.0 of 256.0 KiB" << -1.0;
    QTest::newRow("first block: a rate, no time left yet")
        << upload256k(P::Write, 1, 0.2, 0.2) << erase + (1 - erase) / 1025 << "Writing 0.3 of 256.0 KiB · 1.25 KiB/s"
        << -1.0;
    // 24.0 s for 150 blocks is 0.16 s a block, so the 875 to go needed 140 s at the last ACK; 0.1
    // s later 139.9 s are left, shown rounded up as 2:20.
    QTest::newRow("150 blocks, 0.1 s after the last ACK")
        << upload256k(P::Write, 150, 24.1, 24.0) << at150 << "Writing 37.5 of 256.0 KiB · 1.56 KiB/s · 2:20 left"
        << 875 * 0.16 - 0.1;
    // The single byte left counts as a full block of 0.16 s, and rounding up keeps the text from
    // saying 0:00.
    QTest::newRow("the last block to go")
        << upload256k(P::Write, 1024, 163.84, 163.84) << erase + (1 - erase) * 1024 / 1025
        << "Writing 256.0 of 256.0 KiB · 1.56 KiB/s · 0:01 left" << 0.16;
    QTest::newRow("done") << upload256k(P::Done, 1025, 166.4) << 1.0 << "Done: 256.0 KiB in 2:50" << 0.0;
    QTest::newRow("stopped while writing") << upload256k(P::Stopped, 150, 24.1) << at150
                                           << "Stopped at 37.5 of 256.0 KiB" + Incomplete << -1.0;
    QTest::newRow("time-out while writing") << upload256k(P::Failed, 150, 24.1) << at150
                                            << "Failed at 37.5 of 256.0 KiB" + Incomplete << -1.0;
    // Zero blocks done cannot tell where an upload ended, so furthest is set by hand here and for
    // the next row: once the erase has begun the program counts as incomplete, before it as
    // unchanged.
    UploadSnapshot erasing = upload256k(P::Failed, 0, 2);
    erasing.furthest = P::Erase;
    QTest::newRow("time-out in the erase") << erasing << 0.0 << "Failed at 0.0 of 256.0 KiB" + Incomplete << -1.0;
    UploadSnapshot syncing = upload256k(P::Stopped, 0, 2);
    syncing.furthest = P::Sync;
    QTest::newRow("stopped before the erase")
        << syncing << 0.0 << "Stopped at 0.0 of 256.0 KiB\nNothing was erased: the controller's program is unchanged."
        << -1.0;

    // With the read-back, reading a block counts as much as writing one.
    const double verifyAt100 = erase + (1 - erase) * (1025 + 100) / 2050;
    QTest::newRow("verifying") << verified(upload256k(P::Verify, 1025, 170), 100) << verifyAt100
                               << "Verifying 25.0 of 256.0 KiB" << -1.0;
    // The read-back has no rate of its own yet, so its 1025 blocks are taken at the writing rate:
    // 1900 * 0.16 - 0.1 = 303.9 s, or 5:04.
    QTest::newRow("writing, the read-back to come")
        << verified(upload256k(P::Write, 150, 24.1, 24.0), 0, P::Write) << erase + (1 - erase) * 150 / 2050
        << "Writing 37.5 of 256.0 KiB · 1.56 KiB/s · 5:04 left" << (875 + 1025) * 0.16 - 0.1;
    QTest::newRow("done, verified") << verified(upload256k(P::Done, 1025, 200), 1025) << 1.0
                                    << "Done: 256.0 KiB in 3:24, verified" << 0.0;
    QTest::newRow("verify failed")
        << verified(upload256k(P::VerifyFailed, 1025, 170), 100) << verifyAt100
        << "Verify failed at 25.0 of 256.0 KiB\nThe controller holds a faulty program and needs a complete upload before it runs."
        << -1.0;
    // A time-out leaves it open whether the flash is right, whereas VerifyFailed above reports a
    // faulty program; the two must not share a text.
    QTest::newRow("time-out while verifying")
        << verified(upload256k(P::Failed, 1025, 170), 100) << verifyAt100
        << "Failed verifying at 25.0 of 256.0 KiB\nThe program is written but was not verified." << -1.0;

    // 717 bytes are two full blocks and one of 205. Each row stores a copy, so changing the
    // snapshot afterwards leaves the earlier row alone.
    UploadSnapshot small = upload256k(P::Erase, 0, 0);
    small.pages = 1;
    small.totalBlocks = 3;
    small.imageBytes = 717;
    QTest::newRow("one page") << small << 0.0 << "Erasing 1 page…" << -1.0;
    small.phase = P::Done;
    small.blocksDone = 3;
    small.seconds = 0.6;
    QTest::newRow("done, under a second") << small << 1.0 << "Done: 0.7 KiB in 0:01" << 0.0;
}

void UploadProgressTest::describe_givesFractionTextAndTimeLeft()
{
    QFETCH(UploadSnapshot, upload);
    QFETCH(double, fraction);
    QFETCH(QString, text);
    QFETCH(double, secondsLeft);
    const UploadProgress progress = DescribeUpload(upload);
    // The tolerance covers the rounding of 0.02008 and is still far below one block's step, about
    // 0.00048 with the read-back.
    QVERIFY2(std::abs(progress.fraction - fraction) < 0.00005,
             qPrintable(QStringLiteral("fraction %1, expected %2").arg(progress.fraction).arg(fraction)));
    QCOMPARE(progress.text, text);
    QVERIFY2(std::abs(progress.secondsLeft - secondsLeft) < 1e-6,
             qPrintable(QStringLiteral("%1 s left, expected %2").arg(progress.secondsLeft).arg(secondsLeft)));
}

void UploadProgressTest::title_showsThePercentOnlyWhileRunning()
{
    // 370 of 1025 blocks alone would be 36 %; the erase share lifts the fraction to 37.4 %.
    const UploadSnapshot writing = upload256k(UploadPhase::Write, 370, 60, 60);
    QCOMPARE(UploadWindowTitle(Caption, writing, DescribeUpload(writing)),
             QStringLiteral("37% – Ventrova XL Uploader v2.00"));
    const UploadSnapshot syncing = upload256k(UploadPhase::Sync, 0, 0);
    QCOMPARE(UploadWindowTitle(Caption, syncing, DescribeUpload(syncing)), QStringLiteral("0% – ") + Caption);
    for (UploadPhase ended : {UploadPhase::Idle, UploadPhase::Done, UploadPhase::Stopped, UploadPhase::Failed,
                              UploadPhase::VerifyFailed}) {
        const UploadSnapshot upload = upload256k(ended, 380, 60);
        QCOMPARE(UploadWindowTitle(Caption, upload, DescribeUpload(upload)), Caption);
    }
}

// A whole upload seen as the window sees it, every 10 ms and at every ACK, with ACKs
// 0.15 s apart give or take 5 ms of latency.
void UploadProgressTest::tracker_timesThePhases_andTheTimeLeftCountsDownSteadily()
{
    UploadTracker tracker;
    double now = 100;
    tracker.start(ImageEnd256k, now);
    QCOMPARE(tracker.observe(UploadPhase::Sync, 0, now += 0.01).phase, UploadPhase::Sync);
    // A phase's clock starts at the first call that reports the phase, hence zero here and 1.5 s
    // at the next call.
    QCOMPARE(tracker.observe(UploadPhase::Erase, 0, now += 0.05).phaseSeconds, 0.0);
    UploadSnapshot erasing = tracker.observe(UploadPhase::Erase, 0, now += 1.5);
    QCOMPARE(erasing.phaseSeconds, 1.5);
    QCOMPARE(erasing.pages, Pages256k);
    QCOMPARE(erasing.totalBlocks, Blocks256k);
    tracker.observe(UploadPhase::Write, 0, now += 1.7);

    // The fixed seed gives the same latencies on each run; bounded(11) yields 0 to 10, so the
    // shift is -5 to 5 ms.
    QRandomGenerator random(5);
    double lastShown = -1;
    double lastFraction = 0;
    for (int32_t block = 1; block <= Blocks256k; ++block) {
        const double ackAt = now + 0.15 + (random.bounded(11) - 5) / 1000.0;
        for (; now < ackAt; now += 0.01) {
            const UploadProgress progress = DescribeUpload(tracker.observe(UploadPhase::Write, block - 1, now));
            QVERIFY(progress.fraction >= lastFraction);
            lastFraction = progress.fraction;
            if (progress.secondsLeft < 0)
                continue;
            const double shown = std::ceil(progress.secondsLeft);
            // The time shown may rise by one second, since a late ACK raises the average per
            // block, but by no more.
            if (lastShown >= 0)
                QVERIFY2(shown <= lastShown + 1, qPrintable(QStringLiteral("%1 s after %2 s at block %3")
                                                                .arg(shown).arg(lastShown).arg(block)));
            lastShown = shown;
        }
        // The polls overshoot the ACK by up to 10 ms; without this step the excess would be added
        // to the next gap.
        now = ackAt;
        const UploadSnapshot& seen =
            tracker.observe(block == Blocks256k ? UploadPhase::Done : UploadPhase::Write, block, now);
        QCOMPARE(seen.blocksDone, block);
    }
    const double end = now;
    const UploadSnapshot done = tracker.observe(UploadPhase::Idle, 0, now + 5); // ended: kept as it was
    QCOMPARE(done.phase, UploadPhase::Done);
    QCOMPARE(done.seconds, end - 100);
    QCOMPARE(DescribeUpload(done).fraction, 1.0);
    // Just before the last ACK one block of about 0.15 s was left, so the display must have come
    // down to a second or less.
    QVERIFY(lastShown <= 1);
}
