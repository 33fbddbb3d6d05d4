#pragma once
#include "ChangeList.h"
#include "Journal.h"
#include "ValueNews.h"
#include "ValueStore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QThread>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <span>

// A block of values indexed by parameter id, as the journal keeps the control block.
using IdValues = std::array<int32_t, ParamIdCount>;

// The settings at an earlier departure of the unit against the ones found now.
struct SinceLastVisit {
    QDateTime departedAt;                // local time
    std::vector<SettingChange> changes;  // the unit's last known state → this arrival, made outside ventdesk
    // Values the controller holds as ventdesk wrote them, though no answer confirmed the write.
    std::vector<SettingChange> writtenUnanswered;
    bool otherController = false;        // fewer power-on hours than at that departure
    QString engineer;                    // who made that visit, when another laptop's journal holds it
    QString text() const;                // what the status panel says
    QStringList lines() const;           // its changes, one line each, ventdesk's unanswered writes last
};

// What happens on a visit, from the value store into the journal: the program's start,
// each arrival (the first control block read after a start, a loss or a change of
// device), every write of a "Send", controls files loaded and saved, losses of the
// link, the unit's name, the engineer's notes and the departure. Lives on the GUI thread.
class VisitJournal final : public QObject {
    Q_OBJECT
public:
    explicit VisitJournal(QString path = JournalPath(), QObject* parent = nullptr);
    ~VisitJournal() override;

    // Opens the journal and writes "start" with the program's `version`. The lines the
    // opening did not check are checked on a thread of low priority; a chain found broken
    // is told through problem(), and nothing more is written to it. Writes that a
    // ventdesk journalled ahead and ended before their outcome get a "send" entry now,
    // not confirmed, when no other ventdesk has the journal open.
    void open(const QString& version);
    // Hears everything it journals of the link and the controls files from `news`:
    // arrivals, the writes of a Send and their outcomes, losses, changes of device (then
    // `portNumber` tells which port), files loaded and saved. Arrivals and confirmed writes
    // are on record at the news' record step, before any window hears of them.
    void listenTo(const ValueNews& news, std::function<int()> portNumber);
    Journal& journal() { return m_journal; }
    const Journal& journal() const { return m_journal; }

    // The link's events. A write's entry ("write") is on the disk when
    // controlsWriteGoingOut and secondWriteDue(true) return, before the link sends it;
    // its outcome follows as a "send" entry: the echo checked, the next process reply
    // checked for settings (`held`: it holds them, as the status line confirms them),
    // or nothing confirmed when the link goes on without the answer.
    void controlBlockRead();
    void linkLost();
    // The port may lead to another device now (`port` is its number): journalled, and the
    // next arrival is of an unnamed unit until the engineer names it.
    void deviceChanged(int port);
    void controlsWriteGoingOut();
    void writeEchoChecked(std::span<const int32_t> echo, bool confirmed);
    void secondWriteDue(bool settingsGoOut);
    void settingsReplyChecked(bool held);
    // Waits until the last "send" line is on the disk: before the pages show a write as done.
    void waitUntilSendOnDisk();

    // The engineer's.
    void controlsLoaded(const QString& path, const IdValues& before, bool beforeKnown);
    void controlsSaved(const QString& path);
    // A name the engineer confirmed; it answers "Which unit is this?".
    void setUnit(const QString& name);
    void keepPreviousUnit() { setUnit(m_previousUnit); }
    void setEngineer(const QString& name) { m_engineer = name; }
    void addNote(const QString& text);
    // Empty while a departure can be written (an arrival's block stands and the settings
    // are known); otherwise why not, as the "end" entry and the question say it.
    QString departureUnknownReason() const;
    // Ends the open visit: its departure when one can be written, then "end" (with the
    // reason when no departure could be written). The next control block read is a new
    // arrival. Nothing happens when no visit is open (nothing journalled since the last end).
    void endVisit();
    // Ends the visit once the controller's settings have been read (a "Get" under way),
    // with its departure; given up when the link is lost or the port changes first.
    void endVisitAfterRead() { m_endAfterRead = true; }
    // That read is over without the settings (the controller did not send them): the visit
    // stays open, and a later "Get" ends nothing.
    void giveUpEndAfterRead() { m_endAfterRead = false; }
    bool visitOpen() const { return !m_visitEnded; }

    const QString& unit() const { return m_unit; }
    // "Which unit is this?" stands: the device behind the port changed, or the controller
    // that answered after a loss has other software, another I/O board or fewer power-on
    // hours, since `previousUnit` was named. Until a name is confirmed no entry names a unit.
    bool arrived() const { return m_arrivalSeq > 0; } // this visit's settings were read
    bool unitAsked() const { return m_unitAsked; }
    const QString& previousUnit() const { return m_previousUnit; }
    const QString& engineer() const { return m_engineer; }
    // Every unit name the journal holds, the latest first (those of its earlier lines once
    // historyComplete()).
    QStringList unitNames() const;
    // Whether the journal's earlier lines are indexed: until then sinceLastVisit() is empty,
    // and only this program's own visits can be read.
    bool historyComplete() const { return m_journal.historyComplete(); }
    // The earlier lines were found broken before they were indexed: they are not read.
    bool historyBroken() const { return m_historyBroken; }
    // Waits for the check of the earlier lines and takes in what it found: for a command
    // without a window, which reads the history at once.
    void waitForHistory();
    // The entries of this visit: from the start of the program or the last "End visit"; once
    // a visit has ended, its entries until the next one begins (its first entry).
    QList<QJsonObject> visitEntries() const;
    // Set once an arrival names a unit that departed before.
    const std::optional<SinceLastVisit>& sinceLastVisit() const { return m_sinceLastVisit; }

signals:
    void entryAdded();
    void visitEnded(); // after its "end" entry
    void problem(const QString& text); // said once: a broken chain set aside, an unwritable journal
    void sinceLastVisitChanged();
    void unitChanged(); // the unit's name, or whether it is asked
    // The earlier lines are indexed (historyComplete()), from the index kept beside the journal
    // or by their check, or that check is over: historyBroken(), or the index it made replaced
    // the one kept, which did not tell the lines as they are. The readers read them again.
    void historyRead();

private:
    void append(const char* kind, const JsonMembers& members = {});
    void journalArrival();
    void doubtUnit();
    // A write journalled ahead: its entry's seq, its changes as the entry holds them.
    struct WriteAhead {
        qsizetype seq;
        QByteArray changes;
        bool settings; // the process-block settings' frame
    };
    std::optional<WriteAhead> writeAhead(bool settings);
    void sendOutcome(const WriteAhead& write, bool confirmed, const std::optional<std::span<const int32_t>>& echo,
                     const QString& reason = {});
    void writePendingSend();
    void closeWritesOfEndedRuns(int64_t found);
    void tellProblem();
    void checkInBackground();
    void takeSavedIndex(JournalIndex index);
    void takeCheck();
    void findSinceLastVisit();

    Journal m_journal;
    QString m_unit;
    QString m_previousUnit;
    bool m_unitAsked = false;
    // The controller of the unit named, as last seen: at its arrival, its hours at a loss.
    struct Controller {
        int32_t software = 0;
        int32_t ioBoard = 0;
        int32_t hours = 0;
    };
    std::optional<Controller> m_lastController;
    QString m_engineer;
    bool m_arrivalDue = true;
    bool m_arrived = false;      // an arrival's block stands, no loss since
    IdValues m_arrivalBlock{};
    int32_t m_arrivalHours = 0;
    qsizetype m_visitStart = 0;  // of the journal's ownLines(): this visit's first entry
    bool m_visitEnded = false;   // its "end" is written; the next entry begins a new visit
    bool m_endAfterRead = false;
    QString m_notKnownWhy;       // why no departure can be written, while none can
    int64_t m_arrivalSeq = 0;    // of this visit's arrival, 0 before it
    std::optional<WriteAhead> m_pendingWrite;    // the control block went out, its echo not yet seen
    std::optional<WriteAhead> m_pendingSettings; // settings went out, the next process reply not yet seen
    bool m_sendUnsynced = false;
    std::optional<SinceLastVisit> m_sinceLastVisit;
    QThread* m_check = nullptr;
    std::function<void()> m_takeCheck; // what the check found, taken in once
    bool m_historyBroken = false;
    std::atomic<bool> m_stopCheck = false;
};

// The last state of a unit's control block that the journal knows.
struct KnownState {
    QDateTime time; // UTC, of the entry that tells it
    IdValues block{};
    int32_t powerOnHours = 0;
    std::map<int, int32_t> unanswered; // id → value written after it that no answer confirmed
};
// From `entries`, in the order of their runs: the unit's last departure, or a later write to
// it that the controller confirmed or answered with its echo (what it took), or a later
// arrival of it (what it held then). Empty when they tell none.
std::optional<KnownState> LastKnownState(const QList<QJsonObject>& entries, const QString& unit);
// The entries of every run of `journal` that names `unit`, run after run in the order
// they began, those before entry `before` (a seq) only.
QList<QJsonObject> EntriesOfUnitBefore(const Journal& journal, const QString& unit, int64_t before);
// What changed between the unit's last known state and an arrival: made outside ventdesk, and
// what the controller holds as a write of ventdesk's left it that got no answer.
SinceLastVisit SinceKnownState(const KnownState& last, const IdValues& arrival, int32_t arrivalHours);

// The caption of the button that keeps the name given before the device changed:
// "&Keep “AHU-3”", an "&" in the name doubled so that it shows.
QString KeepUnitCaption(const QString& previous);

// Parses one journal line; an empty object for a line that is not JSON.
QJsonObject JournalEntry(const QByteArray& line);
// A "block" member as values by id.
IdValues EntryBlock(const QJsonObject& entry);
// A change as the journal writes it: {"id","row","caption","before","after","text"}.
QByteArray ChangeJson(const SettingChange& change);

// The one visit journal of the program; set by AppStart.
extern VisitJournal* Visit;
