#include "VisitJournal.h"

#include "FileAccess.h"
#include "ParamIds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <map>
#include <memory>

VisitJournal* Visit = nullptr;

namespace {

const QString DateFormat = QStringLiteral("dd-MM-yyyy");
const QString NoSettingsReadText = QStringLiteral("no settings were read");

// The filter for SettingChanges(). m_arrivalBlock and EntryBlock() fill just the ids below
// ValuesPerBlock and leave the others zero, so those are no basis for a comparison.
bool isControl(int id) { return id < ValuesPerBlock; }

QByteArray changesJson(const std::vector<SettingChange>& changes)
{
    QList<QByteArray> items;
    for (const SettingChange& change : changes)
        items << ChangeJson(change);
    return JsonArray(items);
}

// A view, not a copy: `values` must hold at least ValuesPerBlock numbers and outlive the span.
std::span<const int32_t> controls(const int32_t* values) { return {values, static_cast<size_t>(ValuesPerBlock)}; }

// The SHA-256 of the file's bytes as they lie on the disk now; empty when unreadable.
QString fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QString kindOf(const QJsonObject& entry) { return entry.value(QLatin1String("kind")).toString(); }

} // namespace

QString KeepUnitCaption(const QString& previous)
{
    QString shown = previous;
    return QStringLiteral("&Keep \u201C%1\u201D").arg(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

QJsonObject JournalEntry(const QByteArray& line) { return QJsonDocument::fromJson(line).object(); }

IdValues EntryBlock(const QJsonObject& entry)
{
    // Ids that a short block does not reach stay 0, and so does an element that is not a number; a
    // longer block is cut at ValuesPerBlock.
    IdValues values{};
    const QJsonArray block = entry.value(QLatin1String("block")).toArray();
    for (int id = 0; id < ValuesPerBlock && id < block.size(); ++id)
        values[id] = block.at(id).toInt();
    return values;
}

QByteArray ChangeJson(const SettingChange& change)
{
    return JsonMembers()
        .number("id", change.id)
        .text("row", change.row)
        .text("caption", change.caption)
        .number("before", change.before)
        .number("after", change.after)
        .text("text", change.text)
        .object();
}

QString SinceLastVisit::text() const
{
    const QString date = departedAt.toString(DateFormat);
    const QString by = engineer.isEmpty() ? QString() : QStringLiteral(" (visit by %1)").arg(engineer);
    if (otherController)
        return QStringLiteral("Fewer power-on hours than on %1%2: probably another controller").arg(date, by);
    if (changes.empty())
        return QStringLiteral("No setting changed outside ventdesk since %1%2").arg(date, by);
    if (changes.size() == 1)
        return QStringLiteral("1 setting changed outside ventdesk since %1%2").arg(date, by);
    return QStringLiteral("%1 settings changed outside ventdesk since %2%3").arg(changes.size()).arg(date, by);
}

QStringList SinceLastVisit::lines() const
{
    QStringList lines;
    for (const SettingChange& change : changes)
        lines << change.text;
    for (const SettingChange& change : writtenUnanswered)
        lines << change.text + QStringLiteral(" (written by ventdesk, no answer came)");
    return lines;
}

VisitJournal::VisitJournal(QString path, QObject* parent) : QObject(parent), m_journal(std::move(path)) {}

VisitJournal::~VisitJournal()
{
    m_stopCheck = true;
    if (m_check)
        m_check->wait();
}

void VisitJournal::open(const QString& version)
{
    m_journal.open();
    const int64_t found = m_journal.count();
    m_visitStart = m_journal.ownLines().size(); // a torn line's entry is none of the visit's
    m_notKnownWhy = NoSettingsReadText;
    const QDateTime now = QDateTime::currentDateTime();
    append("start", JsonMembers().text("version", version).text("localTime", now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs)));
    if (m_journal.aloneAtOpen())
        closeWritesOfEndedRuns(found);
    checkInBackground();
}

// The lines before the tail that the opening found in place: every one checked, as
// --verify-journal does, without the engineer waiting for it. Where the opening did not
// index them, the index a run before kept beside the journal is read first and stands
// for them until the check, which indexes them as it goes, finds whether it told them
// as they are; where it did not, the one the check made replaces it, on the disk too.
void VisitJournal::checkInBackground()
{
    const Journal::Unchecked unchecked = m_journal.unchecked();
    if (unchecked.end == 0)
        return;
    struct Found {
        std::optional<ChainCheck> check;
        bool savedDiffers = false; // from the index the check made
    };
    auto found = std::make_shared<Found>();
    auto earlier = m_journal.historyComplete() ? nullptr : std::make_shared<JournalIndex>();
    m_takeCheck = [this, found, earlier] {
        if (found->check && !found->check->holds()) {
            m_historyBroken = !m_journal.historyComplete();
            m_journal.uncheckedFoundBroken(*found->check);
            tellProblem();
            emit historyRead();
        } else if (found->check && earlier && (!m_journal.historyComplete() || found->savedDiffers)) {
            if (m_journal.historyComplete())
                m_journal.replaceHistory(std::move(*earlier));
            else
                m_journal.prependHistory(std::move(*earlier));
            emit historyRead();
            findSinceLastVisit();
        }
    };
    m_check = QThread::create([this, path = m_journal.path(), unchecked, found, earlier, stop = &m_stopCheck] {
        QFile file;
        if (!OpenRegularFile(file, path))
            return; // set aside or gone meanwhile: nothing to say of it
        std::optional<JournalIndex> saved = earlier ? ReadSavedIndex(file, path, unchecked, stop) : std::nullopt;
        if (saved)
            QMetaObject::invokeMethod(this, [this, index = *saved]() mutable { takeSavedIndex(std::move(index)); }, Qt::QueuedConnection);
        ChainCheck check = CheckChainOfFile(file, unchecked.end, stop, earlier.get());
        if (stop->load())
            return;
        if (check.holds() && (check.entries != unchecked.expected.entries || check.lastHash != unchecked.expected.lastHash)) {
            check.brokenLine = static_cast<int>(check.entries);
            check.why = QStringLiteral("bad hash");
        }
        found->check = check;
        found->savedDiffers = saved && *saved != *earlier;
        if (check.holds() && earlier && (!saved || found->savedDiffers))
            SaveJournalIndex(path, *earlier, {unchecked.lastStart, unchecked.end, unchecked.expected.entries, unchecked.expected.lastHash});
    });
    connect(m_check, &QThread::finished, this, &VisitJournal::takeCheck);
    m_check->setParent(this);
    m_check->start(QThread::LowestPriority);
}

// Queued from the check's thread before the check's outcome, so taken first, unless a
// command waited for the check and took its index already.
void VisitJournal::takeSavedIndex(JournalIndex index)
{
    if (m_journal.historyComplete() || m_historyBroken)
        return;
    m_journal.prependHistory(std::move(index));
    emit historyRead();
    findSinceLastVisit();
}

void VisitJournal::waitForHistory()
{
    if (!m_check || !m_takeCheck)
        return;
    m_check->wait();
    takeCheck();
}

void VisitJournal::takeCheck()
{
    if (const std::function<void()> take = std::exchange(m_takeCheck, nullptr))
        take();
}

void VisitJournal::listenTo(const ValueNews& news, std::function<int()> portNumber)
{
    connect(&news, &ValueNews::controlBlockToRecord, this, [this](ControlsSource source) {
        if (source == ControlsSource::ReadFromController)
            controlBlockRead();
        else if (source == ControlsSource::ConfirmedByController)
            waitUntilSendOnDisk();
    });
    connect(&news, &ValueNews::controlsWriteGoingOut, this, &VisitJournal::controlsWriteGoingOut);
    connect(&news, &ValueNews::controlsEchoChecked, this, &VisitJournal::writeEchoChecked);
    connect(&news, &ValueNews::secondWriteDue, this, &VisitJournal::secondWriteDue);
    connect(&news, &ValueNews::settingsReplyChecked, this, &VisitJournal::settingsReplyChecked);
    connect(&news, &ValueNews::controlsFileSaved, this, &VisitJournal::controlsSaved);
    connect(&news, &ValueNews::controlsFileLoaded, this,
            [this](const QString& path, std::span<const int32_t> before, bool beforeKnown) {
                IdValues block{};
                std::copy_n(before.begin(), std::min(before.size(), block.size()), block.begin());
                controlsLoaded(path, block, beforeKnown);
            });
    // A rest while Find searches is no loss; a change of device is journalled as one.
    connect(&news, &ValueNews::valuesTurnedStale, this, [this](StaleReason why) {
        if (why == StaleReason::LinkLost)
            linkLost();
    });
    connect(&news, &ValueNews::deviceChanged, this, [this, portNumber = std::move(portNumber)] { deviceChanged(portNumber()); });
}

void VisitJournal::append(const char* kind, const JsonMembers& members)
{
    if (m_visitEnded) {
        m_visitEnded = false;
        m_visitStart = m_journal.ownLines().size();
    }
    const bool written = m_journal.append(kind, members);
    tellProblem();
    if (written)
        emit entryAdded();
}

void VisitJournal::tellProblem()
{
    const QString problem = m_journal.takeProblem();
    if (!problem.isEmpty())
        emit this->problem(problem);
}

void VisitJournal::controlBlockRead()
{
    if (m_arrivalDue)
        journalArrival();
    if (m_endAfterRead)
        endVisit();
}

// Another controller than the one the name was given for answers: the name is in doubt.
void VisitJournal::doubtUnit()
{
    m_lastController.reset();
    if (m_unit.isEmpty())
        return;
    m_previousUnit = m_unit;
    m_unit.clear();
    m_unitAsked = true;
    emit unitChanged();
}

void VisitJournal::journalArrival()
{
    const Controller found{ParamValues[ParamId::SoftwareVersion], ParamValues[ParamId::IoBoardVersion],
                           ParamValues[ParamId::PowerOnTime]};
    if (m_lastController && (found.software != m_lastController->software || found.ioBoard != m_lastController->ioBoard ||
                             found.hours < m_lastController->hours))
        doubtUnit();
    m_lastController = found;
    m_arrivalDue = false;
    m_arrived = true;
    std::copy(ParamValues, ParamValues + ValuesPerBlock, m_arrivalBlock.begin());
    m_arrivalHours = ParamValues[ParamId::PowerOnTime];
    JsonMembers members;
    members.numbers("block", controls(ParamValues))
        .number("software", ParamValues[ParamId::SoftwareVersion])
        .number("ioBoard", ParamValues[ParamId::IoBoardVersion])
        .number("powerOnHours", m_arrivalHours);
    if (!m_unit.isEmpty())
        members.text("unit", m_unit);
    if (!m_engineer.isEmpty())
        members.text("engineer", m_engineer);
    append("arrival", members);
    m_arrivalSeq = m_journal.count();
    m_notKnownWhy.clear();
    findSinceLastVisit();
}

void VisitJournal::linkLost()
{
    writePendingSend();
    m_arrivalDue = true;
    m_arrived = false;
    m_endAfterRead = false;
    m_notKnownWhy = QStringLiteral("the link was lost");
    if (m_lastController) // the hours it had last: a restarted controller has more, not fewer
        m_lastController->hours = std::max(m_lastController->hours, ParamValues[ParamId::PowerOnTime]);
    append("lost");
}

void VisitJournal::deviceChanged(int port)
{
    writePendingSend();
    // A port that the retry opens again and again (a device that closes at once) is said once.
    const QByteArray& last = m_journal.lastLine();
    const bool saidJustNow = last.contains("\"kind\":\"device\"") && JournalEntry(last).value(QLatin1String("port")).toInt() == port;
    if (!saidJustNow)
        append("device", JsonMembers().number("port", port));
    doubtUnit();
    m_arrivalSeq = 0; // what was found since the last visit was of the device before
    findSinceLastVisit();
    m_arrivalDue = true;
    m_arrived = false;
    m_endAfterRead = false;
    m_notKnownWhy = QStringLiteral("the port changed");
}

// On the disk before the link sends the write's first byte: a crash after it leaves the
// write in the journal, unconfirmed.
std::optional<VisitJournal::WriteAhead> VisitJournal::writeAhead(bool settings)
{
    WriteAhead write{0, changesJson(PendingSendChanges(!settings, settings)), settings};
    const bool written = m_journal.appendOnDisk(
        "write", JsonMembers().text("frame", settings ? QStringLiteral("settings") : QStringLiteral("controls")).raw("changes", write.changes));
    tellProblem();
    if (!written)
        return std::nullopt;
    write.seq = m_journal.count();
    emit entryAdded();
    return write;
}

// What became of a write journalled ahead, as an entry of its own: confirmed, or the
// values echoed where they differ (`echo`), or none when no echo came.
void VisitJournal::sendOutcome(const WriteAhead& write, bool confirmed, const std::optional<std::span<const int32_t>>& echo,
                               const QString& reason)
{
    JsonMembers members;
    members.number("write", write.seq).raw("changes", write.changes).flag("confirmed", confirmed);
    // Process-block settings have no echo: the next process reply shows them or not.
    if (!confirmed && !write.settings) {
        if (echo)
            members.numbers("echo", *echo);
        else
            members.raw("echo", "null");
    }
    if (!reason.isEmpty())
        members.text("reason", reason);
    append("send", members);
    m_sendUnsynced = true;
}

// A write still waiting when the link goes on without its answer: nothing confirmed it.
void VisitJournal::writePendingSend()
{
    if (m_pendingWrite)
        sendOutcome(*std::exchange(m_pendingWrite, std::nullopt), false, std::nullopt);
    if (m_pendingSettings)
        sendOutcome(*std::exchange(m_pendingSettings, std::nullopt), false, std::nullopt);
}

void VisitJournal::controlsWriteGoingOut()
{
    writePendingSend();
    m_pendingWrite = writeAhead(false);
}

void VisitJournal::writeEchoChecked(std::span<const int32_t> echo, bool confirmed)
{
    if (m_pendingWrite)
        sendOutcome(*std::exchange(m_pendingWrite, std::nullopt), confirmed, echo);
    if (!confirmed)
        m_notKnownWhy = QStringLiteral("the controller confirmed other values than sent");
}

void VisitJournal::secondWriteDue(bool settingsGoOut)
{
    writePendingSend();
    if (settingsGoOut)
        m_pendingSettings = writeAhead(true);
}

void VisitJournal::settingsReplyChecked(bool held)
{
    if (!m_pendingSettings)
        return;
    sendOutcome(*std::exchange(m_pendingSettings, std::nullopt), held, std::nullopt);
    waitUntilSendOnDisk(); // the status line calls them confirmed next
}

// Writes journalled ahead by a ventdesk that ended before their outcome: said now, once,
// by the first ventdesk to open the journal alone after it. Only the `found` lines that
// were there at the opening count: another ventdesk may have begun since.
void VisitJournal::closeWritesOfEndedRuns(int64_t found)
{
    for (const QByteArray& line : m_journal.unansweredWrites(found)) {
        const QJsonObject entry = JournalEntry(line);
        const WriteAhead write{entry.value(QLatin1String("seq")).toInteger(),
                               QJsonDocument(entry.value(QLatin1String("changes")).toArray()).toJson(QJsonDocument::Compact),
                               entry.value(QLatin1String("frame")).toString() == QLatin1String("settings")};
        sendOutcome(write, false, std::nullopt, QStringLiteral("ventdesk ended before the controller answered"));
    }
}

void VisitJournal::waitUntilSendOnDisk()
{
    if (!m_sendUnsynced)
        return;
    m_journal.waitSynced();
    m_sendUnsynced = false;
}

void VisitJournal::controlsLoaded(const QString& path, const IdValues& before, bool beforeKnown)
{
    JsonMembers members;
    members.text("file", QDir::toNativeSeparators(path)).text("sha256", fileHash(path)).flag("previousKnown", beforeKnown);
    // ParamValues is the "after" side, so the file's values must already be in it when this is
    // called. Without known previous values the member is left out.
    if (beforeKnown)
        members.raw("changes", changesJson(SettingChanges(before.data(), ParamValues, isControl)));
    append("load", members);
}

void VisitJournal::controlsSaved(const QString& path)
{
    // The hash is read back from the disk, so the file must be completely written by now; an
    // unreadable file gives an empty "sha256".
    append("save", JsonMembers().text("file", QDir::toNativeSeparators(path)).text("sha256", fileHash(path)));
}

void VisitJournal::setUnit(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed == m_unit && !(m_unitAsked && !trimmed.isEmpty()))
        return;
    const QString previous = m_unit;
    m_unit = trimmed; // before the entry's news: the windows list this unit's visits
    append("unit", JsonMembers().text("unit", trimmed).text("previous", previous));
    m_unitAsked = m_unitAsked && trimmed.isEmpty();
    emit unitChanged();
    findSinceLastVisit();
}

void VisitJournal::addNote(const QString& text)
{
    if (!text.trimmed().isEmpty())
        append("note", JsonMembers().text("text", text.trimmed()));
}

QString VisitJournal::departureUnknownReason() const
{
    if (m_arrived && ControlBlockKnown != 0)
        return {};
    return m_notKnownWhy.isEmpty() ? QStringLiteral("the settings are not known") : m_notKnownWhy;
}

void VisitJournal::endVisit()
{
    writePendingSend();
    if (m_visitEnded)
        return;
    const QString reason = departureUnknownReason();
    if (reason.isEmpty()) {
        // What the controller holds: working values not sent are not its settings.
        JsonMembers members;
        members.numbers("block", controls(DeviceValues))
            .number("powerOnHours", ParamValues[ParamId::PowerOnTime])
            .raw("changes", changesJson(SettingChanges(m_arrivalBlock.data(), DeviceValues, isControl)));
        if (!m_unit.isEmpty())
            members.text("unit", m_unit);
        append("departure", members);
    }
    JsonMembers end;
    if (!m_unit.isEmpty())
        end.text("unit", m_unit);
    if (!reason.isEmpty())
        end.text("reason", reason);
    append("end", end);
    m_visitEnded = true;
    m_endAfterRead = false;
    m_arrivalDue = true;
    m_arrived = false;
    m_arrivalSeq = 0;
    m_notKnownWhy = NoSettingsReadText;
    m_sinceLastVisit.reset();
    emit sinceLastVisitChanged();
    emit visitEnded();
}

QStringList VisitJournal::unitNames() const { return m_journal.index().unitNames(); }

QList<QJsonObject> VisitJournal::visitEntries() const
{
    QList<QJsonObject> entries;
    const QList<QByteArray>& lines = m_journal.ownLines(); // another ventdesk's lines are its own visit's
    for (qsizetype i = m_visitStart; i < lines.size(); ++i)
        entries << JournalEntry(lines[i]);
    return entries;
}

QList<QJsonObject> EntriesOfUnitBefore(const Journal& journal, const QString& unit, int64_t before)
{
    QList<QJsonObject> entries;
    for (const qint64 run : journal.index().runsNaming(unit))
        for (const QByteArray& line : journal.linesOfRun(run))
            if (const std::optional<LineHead> head = ReadLineHead(line); head && head->seq < before)
                entries << JournalEntry(line);
    return entries;
}

void VisitJournal::findSinceLastVisit()
{
    m_sinceLastVisit.reset();
    if (m_arrivalSeq > 0 && !m_unit.isEmpty() && m_journal.historyComplete())
        if (const std::optional<KnownState> last = LastKnownState(EntriesOfUnitBefore(m_journal, m_unit, m_arrivalSeq), m_unit))
            m_sinceLastVisit = SinceKnownState(*last, m_arrivalBlock, m_arrivalHours);
    emit sinceLastVisitChanged();
}

SinceLastVisit SinceKnownState(const KnownState& last, const IdValues& arrival, int32_t arrivalHours)
{
    SinceLastVisit since;
    since.departedAt = last.time.toLocalTime();
    // A value that the controller holds as ventdesk wrote it is ventdesk's, answered or not.
    for (SettingChange& change : SettingChanges(last.block.data(), arrival.data(), isControl)) {
        const auto written = last.unanswered.find(change.id);
        if (written != last.unanswered.end() && written->second == change.after)
            since.writtenUnanswered.push_back(std::move(change));
        else
            since.changes.push_back(std::move(change));
    }
    since.otherController = arrivalHours < last.powerOnHours;
    return since;
}

namespace {

// What one stretch of the journal between an arrival and its end (a departure, a loss, a
// change of device, the end of the visit or of the program) says the controller held: the
// arrival's block, then each write's answer, then the departure's.
class Stretch {
public:
    void arrive(const QJsonObject& arrival)
    {
        m_block = EntryBlock(arrival);
        m_hours = arrival.value(QLatin1String("powerOnHours")).toInt();
        m_unit = arrival.value(QLatin1String("unit")).toString();
        m_known = KnownState{entryTime(arrival), *m_block, m_hours, {}};
        m_written.clear();
        m_unanswered.clear();
    }
    void name(const QString& unit) { m_unit = unit; }
    // A write, or the controller's answer to one: the echo it sent, or the confirmation that
    // it holds what was written.
    void write(const QJsonObject& entry)
    {
        if (!m_block)
            return;
        const QString kind = entry.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("write") || kind == QLatin1String("send")) {
            leaveUnanswered();
            for (const QJsonValue& change : entry.value(QLatin1String("changes")).toArray()) {
                const int id = change.toObject().value(QLatin1String("id")).toInt(-1);
                if (id >= 0 && id < ValuesPerBlock)
                    m_written.emplace_back(id, change.toObject().value(QLatin1String("after")).toInt());
            }
        }
        const QJsonValue echoValue = entry.value(QLatin1String("echo"));
        const QJsonArray echo = echoValue.toArray();
        if (echo.size() >= ValuesPerBlock) {
            *m_block = EntryBlock(QJsonObject{{QLatin1String("block"), echo}});
            m_unanswered.clear(); // the whole block as the controller holds it
        } else if (entry.value(QLatin1String("confirmed")).toBool()) {
            for (const auto& [id, value] : m_written) {
                (*m_block)[id] = value;
                m_unanswered.erase(id);
            }
        } else {
            if (echoValue.isNull() && entry.contains(QLatin1String("echo")))
                leaveUnanswered(); // no echo came
            return;
        }
        m_written.clear();
        m_known = KnownState{entryTime(entry), *m_block, m_hours, {}};
    }
    void depart(const QJsonObject& departure)
    {
        m_unit = departure.value(QLatin1String("unit")).toString();
        m_known = KnownState{entryTime(departure), EntryBlock(departure),
                             static_cast<int32_t>(departure.value(QLatin1String("powerOnHours")).toInt()), {}};
    }
    struct Closed {
        bool ofUnit = false;
        std::optional<KnownState> known;
        std::map<int, int32_t> unanswered;
    };
    // The stretch is over: its last known state and the writes that got no answer.
    Closed close(const QString& unit)
    {
        leaveUnanswered();
        Closed closed{m_unit == unit, std::move(m_known), std::move(m_unanswered)};
        m_block.reset();
        m_known.reset();
        m_unanswered.clear();
        return closed;
    }

private:
    void leaveUnanswered()
    {
        for (const auto& [id, value] : m_written)
            m_unanswered[id] = value;
        m_written.clear();
    }
    static QDateTime entryTime(const QJsonObject& entry)
    {
        return QDateTime::fromString(entry.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
    }

    std::optional<IdValues> m_block; // what the controller holds, as far as the journal says
    int32_t m_hours = 0;
    QString m_unit;
    std::vector<std::pair<int, int32_t>> m_written; // the last write not yet answered
    std::optional<KnownState> m_known;
    std::map<int, int32_t> m_unanswered; // id → value written that no answer confirmed
};

} // namespace

std::optional<KnownState> LastKnownState(const QList<QJsonObject>& entries, const QString& unit)
{
    std::optional<KnownState> last;
    Stretch stretch;
    auto closeStretch = [&] {
        Stretch::Closed closed = stretch.close(unit);
        if (!closed.ofUnit)
            return;
        if (closed.known) {
            last = std::move(closed.known);
            last->unanswered = std::move(closed.unanswered);
        } else if (last) {
            for (const auto& [id, value] : closed.unanswered)
                last->unanswered[id] = value;
        }
    };
    for (const QJsonObject& entry : entries) {
        const QString kind = kindOf(entry);
        if (kind == QLatin1String("arrival")) {
            closeStretch();
            stretch.arrive(entry);
        } else if (kind == QLatin1String("unit")) {
            stretch.name(entry.value(QLatin1String("unit")).toString());
        } else if (kind == QLatin1String("departure")) {
            stretch.depart(entry);
            closeStretch();
        } else if (kind == QLatin1String("write") || kind == QLatin1String("send")) {
            // A write journalled ahead, and its outcome: confirmed, echoed, or not answered.
            stretch.write(entry);
        } else if (kind == QLatin1String("lost") || kind == QLatin1String("device") || kind == QLatin1String("end") ||
                   kind == QLatin1String("start")) {
            closeStretch();
        }
    }
    closeStretch();
    return last;
}
