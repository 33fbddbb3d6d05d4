#pragma once
#include <QString>
#include <cstdint>

// How far an upload is and how long it will take: the fraction for a progress bar, one
// line of text and the time left, computed from what the exchange has done so far.
// The exchange itself knows nothing of this; the window asks after every step.

enum class UploadPhase { Idle, Sync, Erase, Write, Done, Stopped, Failed };

// The phase of the boot loader exchange now: the first busy one of sync, erase and
// write, else how the last upload ended (Idle before the first one).
UploadPhase CurrentUploadPhase();

struct UploadSnapshot {
    UploadPhase phase = UploadPhase::Idle;
    int32_t pages = 0;            // pages the erase covers
    int32_t blocksDone = 0;       // blocks the device has acknowledged
    int32_t totalBlocks = 0;      // blocks the upload writes
    int32_t imageBytes = 0;       // ImageEnd: the bytes of the file in flash
    double seconds = 0;           // since the upload started; at its end for an ended one
    double phaseSeconds = 0;      // since the erase, or the writing, began
    double lastBlockSeconds = 0;  // into the writing, when the last acknowledged block was
};

struct UploadProgress {
    double fraction = 0;          // of the whole upload, 0 to 1
    QString text;                 // empty while idle
    double secondsLeft = -1;      // -1 while not known
};

// The erase counts as its expected share of the time, from the page count; the rate and
// the time left come from the average of all blocks acknowledged so far. The time left
// shows from the 16th block on, and counts down between ACKs.
UploadProgress DescribeUpload(const UploadSnapshot& upload);

// "37% – <caption>" while an upload runs, the caption itself otherwise.
QString UploadWindowTitle(const QString& caption, const UploadSnapshot& upload, const UploadProgress& progress);

// Gathers the times DescribeUpload needs from what is seen after every step.
class UploadTracker {
public:
    // An upload of an image that ends at `imageEnd` starts at `now` (seconds on any clock).
    void start(int32_t imageEnd, double now);
    // The exchange is in `phase` with `blocksDone` blocks acknowledged at `now`. Once
    // the upload has ended, its snapshot no longer changes.
    const UploadSnapshot& observe(UploadPhase phase, int32_t blocksDone, double now);

private:
    UploadSnapshot m_upload;
    bool m_started = false;
    double m_start = 0;
    double m_phaseStart = 0;
};
