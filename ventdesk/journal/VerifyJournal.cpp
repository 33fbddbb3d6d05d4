/*
 * Turns a check of the journal file's chain into the text and exit code to report, with a file
 * that cannot be opened also giving 1.
 */
#include "VerifyJournal.h"

#include "FileAccess.h"
#include "FileLock.h"
#include "Journal.h"

#include <QDir>
#include <QFile>

JournalVerdict VerifyJournalFile(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return {QStringLiteral("cannot read %1").arg(QDir::toNativeSeparators(path)), 1};
    qint64 size = 0;
    {
        const FileLock lock(file); // a ventdesk appending now writes whole lines under it
        size = file.size();
    }
    // The check gets the size taken under the lock, which is released by now, so appending can go
    // on meanwhile.
    const ChainCheck check = CheckChainOfFile(file, size);
    if (!check.holds())
        return {QStringLiteral("journal broken at line %1: %2").arg(check.brokenLine).arg(check.why), 1};
    return {QStringLiteral("journal OK: %1 entries, last hash %2")
                .arg(check.entries)
                .arg(QString::fromLatin1(check.lastHash)),
            0};
}
