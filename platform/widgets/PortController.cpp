/*
 * Owns a serial line and decides when it is closed, configured and opened again, and when
 * listeners hear that the device may have changed. Choosing a number, the retry timer and the end
 * of a search all go through one close-configure-open step and then refresh the label. A pick from
 * the list either comes back as a chosen number or goes out as a signal for the window to act on.
 */
#include "PortController.h"

#include "ComPort.h"
#include "PortPicker.h"
#include "PortStateLabel.h"

#include <QTimer>
#include <QToolButton>

PortController::PortController(SerialLine* line, PortStateLabel* label, QToolButton* listButton, int highestNumber,
                               QWidget* window)
    : QObject(window),
      m_line(line ? line : new ComPort),
      m_label(label),
      m_listButton(listButton),
      m_window(window),
      m_reopenTimer(new QTimer(this)),
      m_highestNumber(highestNumber)
{
    setObjectName(QStringLiteral("PortControl"));
    m_line->setParent(this);
    connect(m_line, &SerialLine::closed, this, &PortController::showState);
    connect(m_listButton, &QToolButton::clicked, this, &PortController::pick);
    m_reopenTimer->setObjectName(QStringLiteral("TimerReopen"));
    m_reopenTimer->setInterval(ReopenPeriodMs);
    connect(m_reopenTimer, &QTimer::timeout, this, &PortController::reopenIfLost);
    m_reopenTimer->start();
}

void PortController::setLineSettings(int baud, SerialLine::Parity parity)
{
    m_baud = baud;
    m_parity = parity;
}

void PortController::openLine()
{
    m_line->close();
    // The rate and parity must both be accepted before the open; when either is refused the line
    // simply stays closed, and the next timer tick tries again.
    if (m_line->setBaudRate(m_baud) && m_line->setParity(m_parity))
        m_line->open();
}

void PortController::choose(int number)
{
    m_line->close();
    m_line->setPortNumber(number);
    openLine();
    showState();
    emit deviceChanged();
}

void PortController::pick()
{
    if (!m_held)
        follow(PickPortFor(m_window, number(), m_highestNumber));
}

int PortController::tieTo(const SerialPortEntry& port) { return TiePortTo(m_window, number(), port, m_highestNumber); }

void PortController::follow(int picked)
{
    if (picked == 0)
        return;
    if (picked != number())
        emit numberPicked(picked);
    else
        choose(picked); // the number names another device now
}

void PortController::reopenIfLost()
{
    if (m_held || number() < 1)
        return;
    // Must be read before openLine(), which closes the line first and so would lose the answer.
    const bool wasOpen = m_line->isOpen();
    if (wasOpen && !m_line->namesAnotherDevice())
        return;
    openLine();
    showState();
    // Left the old device, or opened one that may not be the one lost.
    if (wasOpen || m_line->isOpen())
        emit deviceChanged();
}

void PortController::reopenAfterSearch(bool wasOpen)
{
    openLine();
    showState();
    // Closed before and open now is the one case announced here; an open that failed changes
    // nothing for listeners.
    if (!wasOpen && m_line->isOpen())
        emit deviceChanged();
}

void PortController::setHeld(bool held)
{
    m_held = held;
    m_listButton->setEnabled(!held);
}

void PortController::showState() { m_label->showOpen(m_line->isOpen(), m_line->closedReason()); }
