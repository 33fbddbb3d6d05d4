// The journal's readers. The bytes as a journal file go through the chain check: a line
// that verifies is one JSON object for every reader after it. Then each of their lines,
// as kind<TAB>key<TAB>value<TAB>key<TAB>value... with raw JSON values, becomes an entry
// sealed into a journal where it verifies, as an entry of this or another ventdesk would
// stand there, and everything that reads a journal reads it: the visit's entries, the unit
// names, "Since the last visit" at an arrival for each name, Compare's arrivals and
// departures, the visits the journal holds and the report of each with its sheet (its
// pages draw graphs, which need fonts and a screen: the report's tests write them).
#include "Compare.h"
#include "FuzzInput.h"
#include "JournalLine.h"
#include "ValueStore.h"
#include "VisitJournal.h"
#include "VisitRecord.h"
#include "VisitReport.h"

#include <QFile>
#include <QJsonDocument>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int MaxEntries = 64; // enough for every reader's paths; keeps a run short

// Sealed as the journal would seal it; none when the line would not verify.
bool verifiesWhenSealed(const QByteArray& kind, const JsonMembers& members, qsizetype entries, const QByteArray& prev)
{
    const QByteArray line = SealLine(entries + 1, QDateTime::currentDateTimeUtc(), kind.constData(), members, prev);
    return CheckLine(line, entries + 1, prev).isEmpty();
}

void sealEntries(const QByteArray& bytes, Journal& journal)
{
    int appended = 0;
    for (const QByteArray& piece : SplitLines(bytes)) {
        const QList<QByteArray> fields = piece.split('\t');
        const QByteArray kind = fields[0];
        if (kind.contains('\0') || appended == MaxEntries)
            continue;
        JsonMembers members;
        for (qsizetype i = 1; i + 1 < fields.size(); i += 2)
            if (!fields[i].contains('\0'))
                members.raw(fields[i].constData(), fields[i + 1]);
        if (!verifiesWhenSealed(kind, members, journal.lines().size(), journal.lastHash()))
            continue;
        journal.append(kind.constData(), members);
        ++appended;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    if (CheckChain(bytes).holds())
        for (const QByteArray& line : SplitLines(bytes))
            if (!QJsonDocument::fromJson(line).isObject())
                std::abort();

    // In a folder of its own: the journal makes its folder the user's alone.
    const QString path = fuzzFile(data, 0) + QStringLiteral(".d/journal.jsonl");
    QFile::remove(path);
    VisitJournal visit(path);
    visit.open(QStringLiteral("fuzz"));
    sealEntries(bytes, visit.journal());
    if (!CheckChain(visit.journal().lines().join('\n') + '\n').holds())
        std::abort();

    ControlBlockKnown = 1;
    visit.controlBlockRead();
    for (const QString& name : visit.unitNames().mid(0, 3))
        visit.setUnit(name);
    visit.visitEntries();
    JournalSides(visit.journal().lines());
    const QList<VisitRecord> visits = VisitsOfEntries(EntriesOfLines(visit.journal().lines()));
    // The visits kept as lines arrive are those of all the lines parsed at once.
    JournalVisits kept;
    kept.of(visit.journal().lines().first(visit.journal().lines().size() / 2));
    const QList<VisitRecord>& grown = kept.of(visit.journal().lines());
    if (grown.size() != visits.size())
        std::abort();
    for (qsizetype i = 0; i < visits.size(); ++i)
        if (grown[i].start != visits[i].start || grown[i].run != visits[i].run || grown[i].unit != visits[i].unit ||
            grown[i].entries != visits[i].entries || grown[i].end != visits[i].end)
            std::abort();
    VisitToReport(visits);
    for (qsizetype i = 0; i < std::min<qsizetype>(visits.size(), 4); ++i) {
        SinceVisitBefore(visits, i);
        const ReportContent report = GatherReport(visits, i, visit.journal().lastHash());
        ReportSheet(report);
    }
    visit.endVisit();
    return 0;
}
