#include "VerifyJournal.h"

#include "FileAccess.h"
#include "FileLock.h"
#include "JournalLine.h"

#include <QDir>
#include <QFile>

JournalVerdict VerifyJournalFile(const QString& path)
{
    QFile file;
    std::optional<QByteArray> bytes;
    if (OpenRegularFile(file, path)) {
        const FileLock lock(file); // a ventdesk appending now writes whole lines under it
        bytes = ReadToSize(file);
    }
    if (!bytes)
        return {QStringLiteral("cannot read %1").arg(QDir::toNativeSeparators(path)), 1};
    const ChainCheck check = CheckChain(*bytes);
    if (!check.holds())
        return {QStringLiteral("journal broken at line %1: %2").arg(check.brokenLine).arg(check.why), 1};
    return {QStringLiteral("journal OK: %1 entries, last hash %2")
                .arg(check.entries)
                .arg(QString::fromLatin1(check.lastHash)),
            0};
}
