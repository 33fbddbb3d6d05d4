// The main window's serial port and its device link: port selector, receive
// indicator, status line, and the 100 ms tick.
#include "MainWindow.h"

#include "ComPort.h"
#include "ControllerFinder.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "PortPicker.h"
#include "RxBuffer.h"
#include "SerialPorts.h"
#include "UpDown.h"
#include "VisitJournal.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int ReopenPeriodMs = 2000; // often enough to find a plugged-in adapter, rare enough to cost nothing

// What DeviceLink shows, on the main window's widgets.
class MainWindowLinkView final : public LinkView {
public:
    explicit MainWindowLinkView(TForm1& form) : m_form(form) {}

    void showPortOpen(bool open) override
    {
        m_form.LabelComOpen->showOpen(open, m_form.ApdComPort1->closedReason());
    }
    // A count beyond the bar's range shows as a full bar (QProgressBar would ignore it).
    void showReceived(int count) override
    {
        m_form.ProgressBarRec->setValue(std::min(count, m_form.ProgressBarRec->maximum()));
    }
    void showStatus(const char* text, StatusColour colour) override
    {
        m_form.LabelInfo->setText(QString::fromLatin1(text));
        QPalette palette = m_form.LabelInfo->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(colour));
        m_form.LabelInfo->setPalette(palette);
    }
    void enableTransfer(bool enabled) override
    {
        m_form.BitBtnHaal->setEnabled(enabled);
        m_form.BitBtnZend->setEnabled(enabled);
    }
    // What a "Send" writes goes into the visit journal.
    void controlsWriteGoingOut() override
    {
        if (Visit)
            Visit->controlsWriteGoingOut();
    }
    void writeEchoChecked(std::span<const int32_t> echo, bool confirmed) override
    {
        if (Visit)
            Visit->writeEchoChecked(echo, confirmed);
    }
    void secondWriteDue(bool settingsGoOut) override
    {
        if (Visit)
            Visit->secondWriteDue(settingsGoOut);
    }

private:
    TForm1& m_form;
};

} // namespace

void TForm1::createDeviceLink()
{
    ApdComPort1 = new ComPort(this);
    ApdComPort1->setBaudRate(9600);
    m_linkView = std::make_unique<MainWindowLinkView>(*this);
    connect(ApdComPort1, &SerialLine::dataAvailable, this, &TForm1::ApdComPort1TriggerAvail);
    connect(EditComNr, &QLineEdit::textChanged, this, &TForm1::EditComNrChange);
    connect(ButtonPorts, &QToolButton::clicked, this, &TForm1::ButtonPortsClick);
    connect(ButtonFind, &QToolButton::clicked, this, &TForm1::ButtonFindClick);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    TimerReopen = new QTimer(this);
    TimerReopen->setObjectName(QStringLiteral("TimerReopen"));
    TimerReopen->setInterval(ReopenPeriodMs);
    connect(TimerReopen, &QTimer::timeout, this, &TForm1::TimerReopenTimer);
    TimerReopen->start();
    EditComNrChange(); // port 1 opens at start, so that a controller there is found at once
}

// Never raises anything: a port that cannot be opened stays closed and shows as "Closed".
void TForm1::EditComNrChange()
{
    if (Visit)
        Visit->deviceChanged(); // the controller found next is a new arrival
    ApdComPort1->close();
    ApdComPort1->setPortNumber(UpDown1->position());
    ApdComPort1->open();
}

// Bytes come in small pieces, a few a millisecond from a paced line. The receive bar
// follows at the next tick (every 100 ms): a progress bar repaints itself at once on
// every new position, and doing that for each piece cost more than the rest of a poll.
void TForm1::ApdComPort1TriggerAvail(int count) { ReceiveBytes(*ApdComPort1, count); }

void TForm1::Timer1Timer() { DeviceLink(*ApdComPort1, *m_linkView); }

// The link's next tick shows "Open" and polls as after a port change. A port left
// open on a device its number no longer names (the simulator's link gone and /dev/ttyS0
// taken instead, or the link pointed at a new adapter) follows the name; an open port on
// the device its number names is never touched.
void TForm1::ButtonPortsClick()
{
    const int picked = PickPortFor(this, UpDown1->position(), UpDown1->maximum());
    if (picked == 0)
        return;
    if (picked != UpDown1->position())
        UpDown1->setPosition(picked); // reopens through EditComNrChange
    else
        EditComNrChange(); // the number names another device now
}

void TForm1::ButtonFindClick()
{
    // The port under test may be this window's own: the link rests while Find runs.
    const bool polling = Timer1->isActive();
    Timer1->stop();
    TimerReopen->stop();
    ApdComPort1->close();
    setEnabled(false); // the search runs the event loop: no second Find, no Get meanwhile
    const QList<PortTried> tried = FindController(KnownSerialPorts());
    setEnabled(true);
    QStringList report;
    for (const PortTried& port : tried)
        report << QStringLiteral("%1 (%2): %3").arg(port.port.systemName, port.port.device, port.outcome);
    const bool found = !tried.isEmpty() && tried.last().answered;
    const int number = found ? TiePortTo(this, UpDown1->position(), tried.last().port, UpDown1->maximum()) : 0;
    if (tried.isEmpty())
        report << QStringLiteral("No serial port found.");
    else if (!found)
        report << QStringLiteral("No port answered.");
    else if (number == 0)
        report << QStringLiteral("Port %1 was left as it was.").arg(UpDown1->position());
    else
        report << QStringLiteral("Port %1 now names %2.").arg(number).arg(tried.last().port.systemName);
    dialogs().showError(this, QStringLiteral("Find"), report.join(QLatin1Char('\n')));
    if (number != 0 && number != UpDown1->position())
        UpDown1->setPosition(number); // reopens through EditComNrChange
    else
        EditComNrChange();
    TimerReopen->start();
    if (polling)
        Timer1->start();
}

void TForm1::TimerReopenTimer() { ApdComPort1->reopenIfLost(); }
