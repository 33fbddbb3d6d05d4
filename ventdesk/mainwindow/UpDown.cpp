/*
 * Buttons, keys and typed text all change the number through setPosition, which clamps it, writes
 * it to the edit and emits only on a real change. The constructor installs this widget as the
 * edit's event filter, so keys and loss of focus arrive here first, and typed text must pass
 * takeTypedNumber to become the position. m_position is what counts; the edit's text may differ
 * from it while the user types.
 */
#include "UpDown.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

// `position` must already lie in the range: it is shown as given, without clamping or a signal.
UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_up(new QToolButton(this)), m_down(new QToolButton(this)),
      m_minimum(minimum), m_maximum(maximum), m_position(position)
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(QStringLiteral("Up"));
    m_down->setAccessibleName(QStringLiteral("Down"));
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    connect(m_up, &QToolButton::clicked, this, [this] { setPosition(m_position + 1); });
    connect(m_down, &QToolButton::clicked, this, [this] { setPosition(m_position - 1); });
    m_buddy->setReadOnly(false);
    m_buddy->setValidator(new QIntValidator(m_minimum, m_maximum, m_buddy));
    m_buddy->setText(QString::number(m_position));
    m_buddy->installEventFilter(this);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Typed text is taken before the step: with 50 typed over 20, Up emits 50 and then 51,
            // if the range allows both.
            takeTypedNumber();
            setPosition(m_position + (key == Qt::Key_Up ? 1 : -1));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeTypedNumber();
            return true;
        }
        // Escape is consumed only while there is text to undo; otherwise it passes on, for
        // instance to close a dialog.
        if (key == Qt::Key_Escape && m_buddy->text() != QString::number(m_position)) {
            m_buddy->setText(QString::number(m_position));
            return true;
        }
    } else if (watched == m_buddy && event->type() == QEvent::FocusOut) {
        takeTypedNumber();
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::takeTypedNumber()
{
    bool ok = false;
    const int typed = m_buddy->text().toInt(&ok);
    if (ok && typed >= m_minimum && typed <= m_maximum)
        setPosition(typed);
    // Besides refused text this tidies "007" at position 7, where setPosition returns early
    // without writing.
    if (m_buddy->text() != QString::number(m_position))
        m_buddy->setText(QString::number(m_position));
}

void UpDown::setPosition(int position)
{
    const int bounded = qBound(m_minimum, position, m_maximum);
    if (bounded == m_position)
        return;
    m_position = bounded;
    m_buddy->setText(QString::number(m_position));
    emit positionChanged(m_position);
}

void UpDown::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 25 splits into 12 and 13.
    m_down->setGeometry(0, half, width(), height() - half);
}
