#pragma once
#include <QLineEdit>
#include <cstdint>

struct ParamRow;

// The value field of a page row: read-only, its text never selected on entry,
// and `entered` raised whenever it receives the keyboard focus (mouse or Tab).
class ValueEdit final : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void entered();
protected:
    void focusInEvent(QFocusEvent* event) override;
};

// The RowControls slot the editing panel works on; -1 while the panel is closed.
extern int32_t EditSelection;
// The value field whose background the panel marked aqua, or none.
extern QLineEdit* HighlightedEdit;

// The panel stands right of the value fields: 300 + 200 + its width of 105.
constexpr int EditPanelRight = 605;

// A value field was entered: opens or moves the panel for an editable row,
// closes it for a read-only one.
void Edit1Enter(QObject* sender);
// One of the six step buttons, of base step +-1, +-10 or +-100: steps the selected
// value and rewrites its row.
void ButtonEditPPMMClick(int baseStep);
// Closes the panel; the value and its colours stay as they are.
void ButtonXEditClick(QObject* sender);

// The value after one click of a button of base step `baseStep` (+-1, +-10, +-100)
// on `row` at `current`: the base step adjusted for times (an hour) and dates (a
// month, a year), times the row's step, kept within the row's limits. A control
// that travels in a frame (id below 200) is also kept within -32768..32767, the
// range a frame carries.
int32_t SteppedValue(const ParamRow& row, int32_t current, int baseStep);
