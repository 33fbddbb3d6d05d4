// The main window's serial port and its device link: port selector, receive indicator,
// status line, and the 100 ms tick (which also steps Find, in FindCommand.cpp).
#include "MainWindow.h"

#include "ControllerFinder.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "PortController.h"
#include "ReceiveBar.h"
#include "RxBuffer.h"
#include "SerialPorts.h"
#include "UpDown.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <utility>

namespace {

// What DeviceLink shows, on the main window's widgets.
class MainWindowLinkView final : public LinkView {
public:
    explicit MainWindowLinkView(TForm1& form) : m_form(form) {}

    void showReceived(int count) override { m_form.ProgressBarRec->showCount(count); }
    void showStatus(const char* text, StatusColour colour) override
    {
        m_form.ShowStatus(QString::fromLatin1(text), QColor::fromRgb(colour));
    }
    void enableTransfer(bool enabled) override
    {
        m_form.BitBtnHaal->setEnabled(enabled);
        m_form.BitBtnZend->setEnabled(enabled);
    }
    void controlsReadForSend(std::span<const int32_t> madeAgainst) override { m_form.ControlsReadForSend(madeAgainst); }

private:
    TForm1& m_form;
};

} // namespace

void TForm1::createDeviceLink(SerialLine* port)
{
    PortControl = new PortController(port, LabelComOpen, ButtonPorts, UpDown1->maximum(), this);
    ApdComPort1 = &PortControl->line();
    ApdComPort1->setHolding(true); // the tick takes what arrived
    m_linkView = std::make_unique<MainWindowLinkView>(*this);
    connect(ApdComPort1, &SerialLine::dataReceived, this, &TForm1::ApdComPort1TriggerAvail);
    // A device gone is a lost link at once: nothing more can come from it. (A device that
    // Find tries is not the link's.)
    connect(ApdComPort1, &SerialLine::closed, this, [this](SerialLine::CloseReason why) {
        if (why == SerialLine::CloseReason::DeviceGone && !m_finder)
            PortLineLost(*m_linkView);
    });
    connect(UpDown1, &UpDown::positionChanged, this, &TForm1::EditComNrChange); // not at every key typed
    connect(PortControl, &PortController::numberPicked, UpDown1, &UpDown::setPosition); // chooses it through EditComNrChange
    connect(ButtonFind, &QToolButton::clicked, this, &TForm1::ButtonFindClick);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    EditComNrChange(); // port 1 opens at start, so that a controller there is found at once
    // From now on the port may come to lead to another unit than the one read before.
    connect(PortControl, &PortController::deviceChanged, this, [this] { PortDeviceChanged(*m_linkView); });
}

// Never raises anything: a port that cannot be opened stays closed and shows as "Closed".
void TForm1::EditComNrChange() { PortControl->choose(UpDown1->position()); }

// The receive bar follows in the tick: a progress bar repaints itself at once on every
// new position. While Find uses the line, what comes is Find's.
void TForm1::ApdComPort1TriggerAvail(const QByteArray& bytes)
{
    if (m_finder)
        m_finder->received(bytes);
    else
        ReceiveBytes(bytes);
}

// What came since the last tick arrives first, in one piece: to the link it is as if it
// had come between the ticks, and a paced line's bursts of a few bytes each (about a
// hundred a frame) wake nothing.
// The tick that ends a search is the link's first again.
// A Send's question runs its own event loop, in which further ticks run: it is put after
// the tick that read the settings, never inside it.
void TForm1::Timer1Timer()
{
    ApdComPort1->deliverHeld();
    if (m_finder && !findTick())
        return;
    DeviceLink(*ApdComPort1, *m_linkView);
    if (std::exchange(m_sendQuestionDue, false))
        askSendAfterRead();
}

void TForm1::ControlsReadForSend(std::span<const int32_t> madeAgainst)
{
    m_madeAgainst.assign(madeAgainst.begin(), madeAgainst.end());
    m_sendQuestionDue = true;
}
