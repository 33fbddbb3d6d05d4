#pragma once
#include <QString>

// What `ventdesk --verify-journal [FILE]` prints and returns: "journal OK: N entries, last
// hash <hash>" and 0, or "journal broken at line K: <why>" and 1.
struct JournalVerdict {
    QString text;
    int exitCode = 1;
};

JournalVerdict VerifyJournalFile(const QString& path);
