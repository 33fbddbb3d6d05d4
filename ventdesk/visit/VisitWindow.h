#pragma once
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
// line, what changed since the unit's last visit, and the end of the visit.
class VisitWindow final : public QWidget {
    Q_OBJECT
public:
    explicit VisitWindow(VisitJournal& journal, QWidget* parent = nullptr);

    QLineEdit* EditUnit;
    QLineEdit* EditEngineer;
    QLabel* LabelSince;          // "Since the last visit": what it found
    QPlainTextEdit* MemoSince;   // its changes, one line each
    QTableWidget* GridEntries;   // time, kind, what
    QLineEdit* EditNote;         // Enter writes a note
    QPushButton* ButtonEndVisit;
    QPushButton* ButtonCompare;
    QPushButton* ButtonReport;

    // Starts a "Get" for "End visit"'s "Get first"; false when none can run now. Set by
    // the program, which owns the link.
    std::function<bool()> readSettings;

    // Refills the entries and the since-last-visit part from the journal.
    void refresh();

signals:
    void compareRequested();
    void reportRequested();

private:
    void unitEdited();
    void engineerEdited();
    void noteEntered();
    void endVisitClicked();
    void refreshSince();

    VisitJournal& m_journal;
    QCompleter* m_unitNames;
};

// <the user's configuration folder>/ventrova/ventdesk.ini
QString VentdeskSettingsPath();

// What a journal entry says in a line of the visit's entries: "Supply air 1: 5000 m3/h →
// 5010 m3/h, confirmed", "COM file saved: x.dat".
QString EntrySummary(const class QJsonObject& entry);

extern VisitWindow* FormVisit;
