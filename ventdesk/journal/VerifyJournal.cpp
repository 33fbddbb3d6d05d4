/*
 * Runs the chain check over a file opened for reading and turns the outcome into a message and an
 * exit code; an empty file passes with 0 entries.
 */
#include "VerifyJournal.h"

#include "JournalLine.h"

#include <QDir>
#include <QFile>

JournalVerdict VerifyJournalFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read %1").arg(QDir::toNativeSeparators(path)), 1};
    const ChainCheck check = CheckChain(file.readAll());
    if (!check.holds())
        return {QStringLiteral("journal broken at line %1: %2").arg(check.brokenLine).arg(check.why), 1};
    return {QStringLiteral("journal OK: %1 entries, last hash %2")
                .arg(check.entries)
                .arg(QString::fromLatin1(check.lastHash)),
            0};
}
