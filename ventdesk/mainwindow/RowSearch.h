#pragma once
#include <QObject>

class QTreeWidgetItem;

// The search above the pages (Form1's EditSearch, CheckChangedOnly and ListMatches): the
// rows of all twenty pages that SearchPageRows finds stand in one list, with their page,
// over the pages. Enter or a click on a match goes to its row and enters its field, which
// opens the editing panel; the list then steps aside until the search changes or its field
// is entered again. Escape in the field clears the search.

// The search field's text or "Changed only" changed: the list shows what they find now.
void EditSearchChange();
// Rewrites the list while it stands (after new values), keeping the match selected.
void RefreshMatches();
// Goes to the row of `match` (the first match when none), on its page, and enters its field.
void GoToMatch(QTreeWidgetItem* match);
// Empties the field and "Changed only"; the list goes.
void ClearSearch();
// Ctrl+F: the keyboard in the search field, its text selected, the list back if it has one.
void FocusSearch();
// A page chosen by its tab: the list steps aside.
void SetMatchesAside();

// The keys of the search field (Escape clears, Down goes to the list, Enter to the first
// match) and of the list (Enter goes to the row, Escape back to the field).
class SearchKeys final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
