#pragma once
#include "ParseValue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <cstdint>

struct ParamRow;

// The value field of a page row: read-only, its text never selected on entry,
// and `entered` raised whenever it receives the keyboard focus (mouse or Tab).
// While the editing panel is open on it, the step keys (StepOfKey) step as the
// panel's buttons do and Escape closes the panel as "X" does; Enter, or a digit,
// goes to the panel's typed value; Enter opens a closed panel again. Up and Down move
// to the field above or below on the same page.
class ValueEdit final : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void entered();
protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The panel's field for a value typed as the row shows it: Enter applies it, Escape
// puts the value back and returns to the row's field.
class TypedValueEdit final : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void applyAsked();
    void escapeAsked();
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The same for a choice list: the keys and the wheel only show a choice; Enter, or a
// pick from the open list, applies it; Escape puts it back.
class TypedChoiceBox final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;
signals:
    void applyAsked();
    void escapeAsked();
protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
private:
    bool m_popupOpen = false;
    int m_indexAtPopup = -1;
};

// The RowControls slot the editing panel works on; -1 while the panel is closed.
extern int32_t EditSelection;
// The value field whose background the panel marked aqua, or none.
extern QLineEdit* HighlightedEdit;

// The panel stands right of the value fields: 300 + 200 + its width of 105.
constexpr int EditPanelRight = 605;

// The limits and step of table row `tableRow` as the pages write values, shown on the
// panel: "0 … 20000 m3/h, step 10", "0:00 … 23:59, step 1 min"; a choice list names
// its first and last choice and no step.
QString LimitsText(int tableRow);
// After a step: "At the upper limit" or "At the lower limit" when `value` lies at
// the end of the row's step range, otherwise empty.
QString LimitReachedText(const ParamRow& row, int32_t value);

// The base step of the panel button that a key stands for: + and - as "+" and "-",
// Page Up and Page Down as "++" and "- -", with Ctrl as "+++" and "- - -"; 0 for any
// other key. Shift and the keypad make no difference.
int StepOfKey(int key, Qt::KeyboardModifiers modifiers);

// A value field was entered: opens or moves the panel for an editable row,
// closes it for a read-only one.
void Edit1Enter(QObject* sender);
// One of the six step buttons, of base step +-1, +-10 or +-100: steps the selected
// value and rewrites its row.
void ButtonEditPPMMClick(int baseStep);
// Closes the panel; the value and its colours stay as they are.
void ButtonXEditClick(QObject* sender);
// The typed value (or the chosen entry of a choice row) applied as a step would be, when
// TypedValueRefusal allows it; otherwise the panel says why and nothing changes.
void TypedValueApply();
// The typed text given up: the field shows the row's value again, the row's field the focus.
void TypedValueEscape();
// "Default": the row's factory value, checked as a typed value is.
void ButtonEditDefaultClick();
// The typed field follows the row's value while the engineer has not typed into it.
void RefreshTypedValue();

// The value after one click of a button of base step `baseStep` (+-1, +-10, +-100)
// on `row` at `current`: the base step adjusted for times (an hour) and dates (a
// month, a year), times the row's step, kept within StepRangeOf(row).
int32_t SteppedValue(const ParamRow& row, int32_t current, int baseStep);
