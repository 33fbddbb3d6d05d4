// "Find": the search for the controller among the serial ports, on the main window's own
// line and ticks, and what the engineer reads of it.
#include "MainWindow.h"

#include "ControllerFinder.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "PortController.h"
#include "PortListDialog.h"
#include "ReceiveBar.h"
#include "SerialLine.h"
#include "SerialPorts.h"
#include "UpDown.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

void TForm1::ButtonFindClick()
{
    if (m_finder)
        return;
    // The port under test may be this window's own: the link rests while Find runs, and
    // what it last received is not live meanwhile (the Log records none of it).
    m_openBeforeFind = ApdComPort1->isOpen();
    const bool focused = ButtonFind->hasFocus();
    holdPortForFind(true);
    // Disabled, Find hands the keyboard on; it takes it back after the search unless the
    // engineer moved it meanwhile.
    m_focusAfterFind = focused ? QApplication::focusWidget() : nullptr;
    ApdComPort1->close();
    LabelComOpen->showOpen(false, QStringLiteral("Find is trying the serial ports on this line."));
    RestDeviceLink();
    ShowStatus(QString::fromUtf8(SearchingText), QColor::fromRgb(StatusBlue));
    ProgressBarRec->setValue(0);
    m_findClock.start();
    QList<SerialPortEntry> ports = findPorts();
    // The port that the number names now goes first: a controller polled there is found
    // at once, and the link rests the shortest time.
    if (const int named = EntryNamedBy(UpDown1->position(), ports); named > 0)
        ports.move(named, 0);
    m_finder = std::make_unique<ControllerFinder>(ports); // the next tick tries the first port
}

void TForm1::holdPortForFind(bool held)
{
    PortControl->setHeld(held);
    ButtonFind->setEnabled(!held);
    UpDown1->setEnabled(!held);
    EditComNr->setEnabled(!held);
    if (held) {
        BitBtnHaal->setEnabled(false); // the link enables them again with its first good frame
        BitBtnZend->setEnabled(false);
    }
}

bool TForm1::findTick()
{
    if (m_finder->tick(*ApdComPort1))
        return false;
    endFind();
    return true;
}

// The link polls again at once, on the port as it was; a new number, and the question a
// new link may ask, come after the tick, as does the box, whose own event loop runs the
// link's ticks while it stands.
void TForm1::endFind()
{
    const QList<PortTried> tried = m_finder->tried();
    const qint64 tookMs = m_findClock.elapsed();
    m_finder.reset();
    holdPortForFind(false);
    if (m_focusAfterFind && QApplication::focusWidget() == m_focusAfterFind)
        ButtonFind->setFocus();
    PortControl->reopenAfterSearch(m_openBeforeFind); // a port left as it was leads to the device it led to
    if (!ApdComPort1->isOpen())
        ShowStatus(QString::fromLatin1(NoConnectionText), QColor::fromRgb(StatusRed)); // nothing can be polled
    QTimer::singleShot(0, this, [this, tried, tookMs] { reportFind(tried, tookMs); });
}

void TForm1::reportFind(const QList<PortTried>& tried, qint64 tookMs)
{
    if (m_closed)
        return; // the program ends: no port is to open again
    QStringList report;
    for (const PortTried& port : tried)
        report << QStringLiteral("%1: %2").arg(PortListName(port.port), port.outcome);
    const bool found = !tried.isEmpty() && tried.last().answered;
    const int number = UpDown1->position();
    if (tried.isEmpty()) {
        report << QStringLiteral("No serial port found.");
    } else if (!found) {
        report << QStringLiteral("No port answered.");
    } else {
        const SerialPortEntry& port = tried.last().port;
        // A device that a number names already keeps that number: two numbers tied to one
        // device would both lead to it, and the engineer would not know which one is used.
        const int naming = NumberNaming(port.device, UpDown1->maximum());
        if (naming == number) {
            report << QStringLiteral("Port %1 names %2 already.").arg(number).arg(port.systemName);
        } else if (naming != 0) {
            report << QStringLiteral("Port %1 names %2 already: the number moved from %3 to %1.")
                          .arg(naming)
                          .arg(port.systemName)
                          .arg(number);
            UpDown1->setPosition(naming); // chooses it through EditComNrChange
        } else if (const int tied = PortControl->tieTo(port); m_closed) {
            return; // ended while its question stood
        } else if (tied == 0) {
            report << QStringLiteral("Port %1 was left as it was.").arg(number);
        } else {
            report << QStringLiteral("Port %1 now names %2.").arg(tied).arg(port.systemName);
            if (tied != number)
                UpDown1->setPosition(tied);
            else
                EditComNrChange(); // the number leads to another device now
        }
    }
    report << QStringLiteral("The search took %1 s.").arg(tookMs / 1000.0, 0, 'f', 1);
    dialogs().showError(this, QStringLiteral("Find"), report.join(QLatin1Char('\n')));
}
