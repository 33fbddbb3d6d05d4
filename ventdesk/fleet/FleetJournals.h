#pragma once
#include <QByteArray>
#include <QString>

// The fleet's journal files, journals/<id>.jsonl: one per journal chain, <id> being the
// hash of the chain's first line. These checks hold for every file that arrives from the
// server; none of them trusts the server.

inline const QString JournalsFolder = QStringLiteral("journals");

// The hash member of the chain's first line: its id in the fleet. Empty when `bytes` has
// no whole first line that carries a hash.
QString JournalChainId(const QByteArray& bytes);
// journals/<id>.jsonl
QString JournalFileName(const QString& id);
// The id in a file name of the fleet; empty for any other name.
QString JournalIdOfFile(const QString& path);

// `bytes` up to its last line end: what a reader may take while a writer appends.
QByteArray WholeLines(const QByteArray& bytes);
// The number of lines (line ends) in `bytes`.
int LineCount(const QByteArray& bytes);

// The first line (1-based) at which `other` does not hold what `lines` holds, whole lines
// counted; 0 when `other` begins with every line of `lines`.
int FirstLineNotKept(const QByteArray& lines, const QByteArray& other);

// The engineer that the journal's latest arrival names; empty when none does.
QString JournalEngineer(const QByteArray& bytes);

// What a file from the server is, measured against the copy of it seen before.
struct ArrivedJournal {
    bool usable = false; // verifies by the hash rule and begins with every line seen before
    int changedAtLine = 0; // 1-based: the first line that differs from the copy seen, or breaks the chain
    int newLines = 0;      // lines beyond the copy seen (when usable)
    int lines = 0;         // of the arrived file (when usable)
};
// `seen` is the copy accepted before (empty the first time); `id` the file's name.
ArrivedJournal CheckArrivedJournal(const QString& id, const QByteArray& arrived, const QByteArray& seen);

// "The journal of <engineer> was changed on the server at line K; ventdesk keeps the copy it had"
QString JournalChangedText(const QString& engineer, const QString& id, int line);
// "The journal of <engineer> was changed on this laptop at line K; the fleet keeps the copy it has"
QString OwnJournalChangedText(const QString& engineer, const QString& id, int line);
