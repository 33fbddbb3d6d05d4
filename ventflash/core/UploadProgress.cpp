/*
 * Turns the state of the boot loader exchange into a bar fraction, a text and a time left.
 * CurrentUploadPhase reads the phase from the exchange's global state; UploadTracker::observe
 * takes it with the block counts and a clock reading and keeps them in one snapshot.
 * DescribeUpload and ControllerStateAfter then compute from that snapshot alone.
 * UploadTracker::start must come before observe, which otherwise changes nothing. Once an ended
 * phase has been seen, the snapshot stays frozen until the next start or reset.
 */
#include "UploadProgress.h"
#include "BootProtocol.h"
#include "HexLoader.h"

#include <algorithm>
#include <cmath>

namespace {

// Expected times, only to weigh the erase against the writing on the bar.
constexpr double PageEraseSeconds = 0.025;                 // a typical page erase
constexpr double LineByteSeconds = 11.0 / 19200.0;        // start, 8 data, parity, stop at 19,200 baud
constexpr double BlockWireBytes = 2 + 5 + 1 + 256 + 1 + 3; // command, address, length, data, XOR, 3 ACKs
constexpr double BlockSeconds = BlockWireBytes * LineByteSeconds;
// Each ACK moves the time left by (its block's time - the average) x all blocks / blocks
// done: the time left waits for enough blocks that a few milliseconds of latency on the
// line no longer swing it by seconds.
constexpr int32_t BlocksBeforeTimeLeft = 16;

bool running(UploadPhase phase)
{
    return phase == UploadPhase::Sync || phase == UploadPhase::Erase || phase == UploadPhase::Write
        || phase == UploadPhase::Verify;
}

bool ended(UploadPhase phase)
{
    return phase == UploadPhase::Done || phase == UploadPhase::Stopped || phase == UploadPhase::Failed
        || phase == UploadPhase::VerifyFailed;
}

QString kib(double bytes) { return QString::number(bytes / 1024.0, 'f', 1); }

// m:ss, minutes as many as needed.
QString duration(double seconds)
{
    const auto whole = static_cast<long long>(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// The last block may reach past the end of the image, so the count is capped at the image's size.
int32_t bytesDone(const UploadSnapshot& upload)
{
    return std::min(upload.blocksDone * WriteBlockSize, upload.imageBytes);
}

int32_t bytesVerified(const UploadSnapshot& upload)
{
    return std::min(upload.blocksVerified * ReadBlockSize, upload.imageBytes);
}

// Ten pages and 80 blocks give 0.25 s against about 12.3 s, so the erase gets roughly 2 % of the
// bar.
double eraseShare(const UploadSnapshot& upload)
{
    const double erase = upload.pages * PageEraseSeconds;
    const double total = erase + upload.totalBlocks * BlockSeconds;
    return total > 0 ? erase / total : 0;
}

// A block read back counts as much as a block written: both take about the line time
// of 256 bytes.
double writtenFraction(const UploadSnapshot& upload)
{
    if (upload.totalBlocks <= 0)
        return 0;
    const double share = eraseShare(upload);
    const double blocks = upload.blocksDone + (upload.verify ? upload.blocksVerified : 0);
    const double total = upload.totalBlocks * (upload.verify ? 2.0 : 1.0);
    // The writing starts where the erase's share ends, so the bar does not jump back between them.
    // With a share of 0.02 and verify on, 40 of 80 blocks written give 40 / 160, and so 0.02 +
    // 0.98 x 0.25 = 0.265.
    return share + (1 - share) * std::clamp(blocks / total, 0.0, 1.0);
}

} // namespace

QString ControllerStateAfter(const UploadSnapshot& upload)
{
    if (!ended(upload.phase) || upload.phase == UploadPhase::Done)
        return {};
    if (upload.phase == UploadPhase::VerifyFailed)
        return QStringLiteral("The controller holds a faulty program and needs a complete upload before it runs.");
    // The furthest phase decides from here on, since the phase itself only says how the upload
    // ended. Reaching the erase already counts as having lost the old program.
    if (upload.furthest == UploadPhase::Sync || upload.furthest == UploadPhase::Idle)
        return QStringLiteral("Nothing was erased: the controller's program is unchanged.");
    if (upload.furthest == UploadPhase::Verify)
        return QStringLiteral("The program is written but was not verified.");
    return QStringLiteral("The controller now holds an incomplete program and needs a complete upload before it runs.");
}

namespace {

UploadProgress describeEnd(const UploadSnapshot& upload)
{
    UploadProgress progress;
    // Without an acknowledged block the bar goes back to empty, even if the erase had moved it.
    progress.fraction = upload.blocksDone > 0 ? writtenFraction(upload) : 0;
    const bool verifying = upload.furthest == UploadPhase::Verify;
    const QString reached = QStringLiteral("%1 of %2 KiB")
                                .arg(kib(verifying ? bytesVerified(upload) : bytesDone(upload)), kib(upload.imageBytes));
    QString what;
    switch (upload.phase) {
    case UploadPhase::Stopped:
        what = verifying ? QStringLiteral("Stopped verifying at ") : QStringLiteral("Stopped at ");
        break;
    case UploadPhase::VerifyFailed:
        what = QStringLiteral("Verify failed at ");
        break;
    default:
        what = verifying ? QStringLiteral("Failed verifying at ") : QStringLiteral("Failed at ");
        break;
    }
    progress.text = what + reached + QLatin1Char('\n') + ControllerStateAfter(upload);
    return progress;
}

UploadProgress describeWriting(const UploadSnapshot& upload)
{
    UploadProgress progress;
    progress.fraction = writtenFraction(upload);
    progress.text = QStringLiteral("Writing %1 of %2 KiB").arg(kib(bytesDone(upload)), kib(upload.imageBytes));
    // Both values feed the divisions below, so neither may be 0.
    if (upload.blocksDone <= 0 || upload.lastBlockSeconds <= 0)
        return progress;
    // Measured up to the last ACK and not up to now, so the rate stays still between ACKs.
    const double perBlock = upload.lastBlockSeconds / upload.blocksDone;
    progress.text += QStringLiteral(" · %1 KiB/s").arg(QString::number(WriteBlockSize / perBlock / 1024.0, 'f', 2));
    if (upload.blocksDone < BlocksBeforeTimeLeft)
        return progress;
    // Counts down between ACKs rather than waiting for the next one. A block read back
    // takes about as long as one written.
    const double sinceLastBlock = std::max(0.0, upload.phaseSeconds - upload.lastBlockSeconds);
    const int32_t blocksLeft = upload.totalBlocks - upload.blocksDone + (upload.verify ? upload.totalBlocks : 0);
    // With 16 of 80 blocks done in 3.2 s and verify on, 144 blocks at 0.2 s leave 28.8 s; 0.1 s
    // after that ACK it is 28.7 s, shown as 0:29. A late ACK holds the value at 0.
    progress.secondsLeft = std::max(0.0, blocksLeft * perBlock - sinceLastBlock);
    progress.text += QStringLiteral(" · %1 left").arg(duration(std::ceil(progress.secondsLeft)));
    return progress;
}

} // namespace

UploadPhase CurrentUploadPhase()
{
    // A busy state goes before LastUploadEnd, so an ending left from an earlier upload does not
    // show while a new one runs.
    if (SyncState != 0)
        return UploadPhase::Sync;
    if (EraseState != 0)
        return UploadPhase::Erase;
    if (WriteState != 0)
        return UploadPhase::Write;
    if (VerifyState != 0)
        return UploadPhase::Verify;
    switch (LastUploadEnd) {
    case UploadEnd::Completed:
        return UploadPhase::Done;
    case UploadEnd::Stopped:
        return UploadPhase::Stopped;
    case UploadEnd::TimedOut:
    case UploadEnd::Refused:
        return UploadPhase::Failed;
    case UploadEnd::VerifyFailed:
        return UploadPhase::VerifyFailed;
    case UploadEnd::None:
        break;
    }
    return UploadPhase::Idle;
}

UploadProgress DescribeUpload(const UploadSnapshot& upload)
{
    UploadProgress progress;
    switch (upload.phase) {
    case UploadPhase::Idle:
        break;
    case UploadPhase::Sync:
        progress.text = QStringLiteral("Waiting for the boot loader…");
        break;
    case UploadPhase::Erase: {
        // No word comes from the device until the erase is over: the bar follows the clock
        // up to the erase's expected end and waits there.
        const double expected = upload.pages * PageEraseSeconds;
        // Ten pages are expected to take 0.25 s, so 0.1 s into the erase the bar stands at 40 % of
        // the erase's share.
        progress.fraction = eraseShare(upload) * std::clamp(upload.phaseSeconds / expected, 0.0, 1.0);
        progress.text = upload.pages == 1 ? QStringLiteral("Erasing 1 page…")
                                          : QStringLiteral("Erasing %1 pages…").arg(upload.pages);
        break;
    }
    case UploadPhase::Write:
        return describeWriting(upload);
    case UploadPhase::Verify:
        progress.fraction = writtenFraction(upload);
        progress.text = QStringLiteral("Verifying %1 of %2 KiB").arg(kib(bytesVerified(upload)), kib(upload.imageBytes));
        break;
    case UploadPhase::Done:
        progress.fraction = 1;
        progress.secondsLeft = 0;
        progress.text = QStringLiteral("Done: %1 KiB in %2").arg(kib(upload.imageBytes), duration(std::round(upload.seconds)));
        if (upload.verify)
            progress.text += QStringLiteral(", verified");
        break;
    case UploadPhase::Stopped:
    case UploadPhase::Failed:
    case UploadPhase::VerifyFailed:
        return describeEnd(upload);
    }
    return progress;
}

QString UploadWindowTitle(const QString& caption, const UploadSnapshot& upload, const UploadProgress& progress)
{
    if (!running(upload.phase))
        return caption;
    // The fraction is cut, not rounded: 0.999 shows as 99%, so 100% waits until the bar is full.
    return QStringLiteral("%1% – %2").arg(static_cast<int>(progress.fraction * 100)).arg(caption);
}

void UploadTracker::start(int32_t imageEnd, double now, bool verify)
{
    // A fresh snapshot is Idle, which lets observe accept phases again after an upload that ended.
    m_upload = UploadSnapshot();
    m_upload.pages = ErasePageCount(imageEnd);
    m_upload.totalBlocks = WriteBlockCount(imageEnd);
    m_upload.imageBytes = imageEnd;
    m_upload.verify = verify;
    m_started = true;
    m_start = now;
    m_phaseStart = now;
}

// With m_started false, observe leaves the Idle snapshot alone even while CurrentUploadPhase still
// reports how the last upload ended.
void UploadTracker::reset()
{
    m_upload = UploadSnapshot();
    m_started = false;
}

const UploadSnapshot& UploadTracker::observe(UploadPhase phase, int32_t blocksDone, double now, int32_t blocksVerified)
{
    if (!m_started || ended(m_upload.phase))
        return m_upload;
    // Endings are kept out because they are declared after the running phases and would win the
    // comparison.
    if (running(phase))
        m_upload.furthest = std::max(m_upload.furthest, phase); // the phases run in their declared order
    // Must run before m_upload.phase is overwritten. The first call in a new phase gives
    // phaseSeconds 0.
    if (phase != m_upload.phase) {
        m_phaseStart = now;
        m_upload.lastBlockSeconds = 0;
    }
    m_upload.phase = phase;
    m_upload.seconds = now - m_start;
    m_upload.phaseSeconds = now - m_phaseStart;
    // Needs the old blocksDone, so it runs before the assignment below. Several blocks
    // acknowledged between two calls share the time of the later call.
    if (phase == UploadPhase::Write && blocksDone != m_upload.blocksDone)
        m_upload.lastBlockSeconds = m_upload.phaseSeconds;
    m_upload.blocksDone = blocksDone;
    m_upload.blocksVerified = blocksVerified;
    return m_upload;
}
