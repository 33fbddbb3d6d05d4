#pragma once
#include <QString>
#include <cstdint>

// How far an upload is and how long it will take: the fraction for a progress bar, one
// line of text and the time left, computed from what the exchange has done so far.
// The exchange itself knows nothing of this; the window asks after every step.

enum class UploadPhase { Idle, Sync, Erase, Write, Verify, Done, Stopped, Failed, VerifyFailed };

// The phase of the boot loader exchange now: the first busy one of sync, erase, write
// and verify, else how the last upload ended (Idle before the first one).
UploadPhase CurrentUploadPhase();

struct UploadSnapshot {
    UploadPhase phase = UploadPhase::Idle;
    int32_t pages = 0;            // pages the erase covers
    int32_t blocksDone = 0;       // blocks the device has acknowledged
    int32_t totalBlocks = 0;      // blocks the upload writes
    bool verify = false;          // the written blocks are read back after the last one
    int32_t blocksVerified = 0;   // blocks read back and found equal to the file
    UploadPhase furthest = UploadPhase::Idle; // the latest of sync, erase, write and verify reached
    int32_t imageBytes = 0;       // ImageEnd: the bytes of the file in flash
    double seconds = 0;           // since the upload started; at its end for an ended one
    double phaseSeconds = 0;      // since the erase, or the writing, began
    double lastBlockSeconds = 0;  // into the writing, when the last acknowledged block was
};

struct UploadProgress {
    double fraction = 0;          // of the whole upload, 0 to 1
    // Empty while idle. After an upload that did not end well, a second line says what
    // the controller holds now.
    QString text;
    double secondsLeft = -1;      // -1 while not known
};

// The erase counts as its expected share of the time, from the page count; the rate and
// the time left come from the average of all blocks acknowledged so far. The time left
// shows from the 16th block on, and counts down between ACKs.
UploadProgress DescribeUpload(const UploadSnapshot& upload);

// What the controller holds after an upload that was stopped, timed out or failed its
// verify (an incomplete or faulty program, or its old one when nothing was erased);
// empty after a good upload, while one runs and before the first.
QString ControllerStateAfter(const UploadSnapshot& upload);

// "37% – <caption>" while an upload runs, the caption itself otherwise.
QString UploadWindowTitle(const QString& caption, const UploadSnapshot& upload, const UploadProgress& progress);

// Gathers the times DescribeUpload needs from what is seen after every step.
class UploadTracker {
public:
    // An upload of an image that ends at `imageEnd` starts at `now` (seconds on any
    // clock); with `verify` it reads the flash back at its end.
    void start(int32_t imageEnd, double now, bool verify = false);
    // Forgets the last upload: the snapshot is Idle until the next start.
    void reset();
    // The exchange is in `phase` with `blocksDone` blocks acknowledged and
    // `blocksVerified` read back at `now`. Once the upload has ended, its snapshot no
    // longer changes.
    const UploadSnapshot& observe(UploadPhase phase, int32_t blocksDone, double now, int32_t blocksVerified = 0);

private:
    UploadSnapshot m_upload;
    bool m_started = false;
    double m_start = 0;
    double m_phaseStart = 0;
};
