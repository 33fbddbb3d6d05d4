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
        if (!verifiesWhenSealed(kind, members, journal.count(), journal.lastHash()))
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

    ControlBlockKnown = 1;
    visit.controlBlockRead();
    for (const QString& name : visit.unitNames().mid(0, 3))
        visit.setUnit(name);
    visit.visitEntries();
    QFile file(path);
    const QByteArray written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!CheckChain(written).holds())
        std::abort();
    const QList<QByteArray> lines = SplitLines(written);
    const QList<VisitRecord> visits = VisitsOfEntries(EntriesOfLines(lines));
    // A unit's visits read through the index are those of all the lines parsed at once.
    JournalHistory history(visit.journal());
    for (const QString& name : visit.unitNames().mid(0, 3)) {
        QList<VisitRecord> ofUnit;
        for (const VisitRecord& found : history.visitsFor(name))
            if (found.unit == name)
                ofUnit << found;
        JournalSides(history.visits().isEmpty() ? QList<QJsonObject>() : history.visits().first().entries);
        qsizetype at = 0;
        for (const VisitRecord& all : visits) {
            if (all.unit != name)
                continue;
            if (at >= ofUnit.size() || ofUnit[at].start != all.start || ofUnit[at].entries != all.entries || ofUnit[at].end != all.end)
                std::abort();
            ++at;
        }
        if (at != ofUnit.size())
            std::abort();
    }
    // An index made in two parts, the earlier prepended, is the index made at once.
    const qsizetype half = written.indexOf('\n', written.size() / 2) + 1;
    JournalIndex whole, earlier, later;
    whole.add(written, 0);
    earlier.add(QByteArrayView(written).first(half), 0);
    later.add(QByteArrayView(written).sliced(half), half);
    later.prepend(std::move(earlier));
    if (later.unitNames() != whole.unitNames() || later.runOfLastEnd() != whole.runOfLastEnd())
        std::abort();
    for (const QString& name : whole.unitNames())
        if (later.runsNaming(name) != whole.runsNaming(name))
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
