#pragma once
#include <QWidget>

class QLineEdit;
class QToolButton;

// The up-down arrows bound to an edit that shows the position: the number changes with
// the arrows, with the Up and Down keys in the edit, or with a number typed into the edit,
// taken at Enter or on leaving it (Escape, or text that is no number in the range, puts
// the position back). It stops at both ends and never wraps. The arrows take no keyboard
// focus, so that a key meant for another control (a Space for "Get") never lands on them.
class UpDown final : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, int position, QWidget* parent);

    int position() const { return m_position; }
    int maximum() const { return m_maximum; }
    // Moves to `position` within the range and shows it in the buddy edit.
    void setPosition(int position);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    // Only for a new position: typing alone changes nothing until it is taken.
    void positionChanged(int position);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Takes the typed number when it lies in the range; the edit shows the position after.
    void takeTypedNumber();

    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum;
    int m_maximum;
    int m_position;
};
