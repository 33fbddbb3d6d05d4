#pragma once
#include "DiskSync.h"
#include "LogFile.h"

#include <QFile>
#include <QString>

// While a run records, every sample also goes to a recovery file, so that a crash or a
// power loss loses at most the sample being written. The file is a log file whose header
// says N = 0: the count cannot be kept right by appending, and rewriting it at every
// sample would put the header at risk too. Its reader counts the whole records present
// instead and ignores a record cut short by the crash. "Load Log" reads such a file as an
// empty log, so it is only ever read back through DecodeRecovery.

// <the user's data folder>/ventrova/recovery.LOG
QString LogRecoveryPath();

class LogRecoveryFile {
public:
    explicit LogRecoveryFile(QString path = LogRecoveryPath());

    // Replaces any file there by a header and the points of `series` (Series1..Series14),
    // none when it is null; false when it cannot be written or was kept.
    bool start(const ChartSeries* series = nullptr);
    // Appends the sample (x and the fourteen plotted values), hands it to the system, and
    // has it put on the disk without waiting for that; false when it cannot be written
    // or start() has not succeeded.
    bool append(double x, const double* ys);
    // Puts what was appended on the disk and closes the file, which stays for a later start.
    void close();
    // Closes and deletes the file, unless it was kept.
    void remove();
    // Closes the file as close() does and keeps it from now on, whatever is asked of it:
    // the program ends, and the next start finds it.
    void keep();
    const QString& path() const { return m_path; }
    // Why the last start() or append() failed, for the box that says so.
    WriteFailure failure() const { return {m_path, m_openFailure.isEmpty() ? m_file.errorString() : m_openFailure}; }

private:
    QString m_path;
    QFile m_file;
    QString m_openFailure; // why the last start() could not open the file
    DiskSync m_sync; // after m_file: its last sync ends before the file closes
    bool m_kept = false;
};

// The points of a recovery file: every whole record after the header. False, with
// `points` untouched, unless the bytes start with a log file header of fourteen values
// per point and every whole record holds a sample as a log file would.
bool DecodeRecovery(QByteArray bytes, LogPoints& points);
// Reads the file (at most LogFileMaxSize bytes) and decodes it.
FileLoad LoadRecoveryFile(const QString& path, LogPoints& points);
