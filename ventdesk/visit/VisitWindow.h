#pragma once
#include "VisitRecord.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QCompleter;
class VisitJournal;

// The "Visit" window: the unit's name (earlier names offered as one types), the
// engineer's name (kept in ventdesk's settings), this visit's journal entries, a note
// line, what changed since the unit's last visit, the unit's visits that the journal
// holds (any of them can be reported), and the end of the visit.
class VisitWindow final : public QWidget {
    Q_OBJECT
public:
    explicit VisitWindow(VisitJournal& journal, QWidget* parent = nullptr);

    QLineEdit* EditUnit;
    QLineEdit* EditEngineer;
    QLabel* LabelUnitQuestion;   // "Which unit is this?", or that a typed name is not confirmed
    QPushButton* ButtonKeepUnit; // keeps the name given before the device changed
    QLabel* LabelSince;          // "Since the last visit": what it found
    QPlainTextEdit* MemoSince;   // its changes, one line each
    QTableWidget* GridEntries;   // time, kind, what
    QLineEdit* EditNote;         // Enter writes a note
    QPushButton* ButtonEndVisit;
    QPushButton* ButtonCompare;
    QPushButton* ButtonReport;  // reports the visit chosen in GridVisits
    QTableWidget* GridVisits;   // this unit's visits, the newest first

    // Starts a "Get" for "End visit"'s "Get first"; false when none can run now. Set by
    // the program, which owns the link.
    std::function<bool()> readSettings;

    // Refills the entries and the since-last-visit part from the journal.
    void refresh();
    // The journal's visit that GridVisits has chosen, as an index of
    // VisitsOfEntries(the journal's entries); -1 when none.
    qsizetype chosenVisit() const;

signals:
    void compareRequested();
    void reportRequested(qsizetype visit); // an index of VisitsOfEntries(the journal's entries)

private:
    void unitConfirmed(const QString& name);
    void refreshUnit();
    void engineerEdited();
    void noteEntered();
    void endVisitClicked();
    void refreshSince();
    void refreshVisits();

    VisitJournal& m_journal;
    QCompleter* m_unitNames;
    QList<qsizetype> m_listedVisits; // GridVisits' rows as visit indices
};

// <the user's configuration folder>/ventrova/ventdesk.ini
QString VentdeskSettingsPath();

// What a journal entry says in a line of the visit's entries: "Supply air 1: 5000 m3/h →
// 5010 m3/h, confirmed", "COM file saved: x.dat".
QString EntrySummary(const class QJsonObject& entry);

// A visit as GridVisits lists it: when (start), what was written, notes, how the writes were
// answered, how it ended.
QStringList VisitListRow(const VisitRecord& visit);

extern VisitWindow* FormVisit;
