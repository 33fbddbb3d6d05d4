#pragma once
#include "SerialLine.h"

#include <QObject>

class PortStateLabel;
class QTimer;
class QToolButton;
class QWidget;
struct SerialPortEntry;

// The serial port behind a port number, as both programs handle it: the line, "Open" or
// "Closed" with why it is closed (kept true by the controller alone), the "…" list that ties the number to a device, and the
// retry every 2 s of a port that is closed or that its number no longer names. The
// number box is the window's own: it calls choose(), and shows a number that the list
// gave through numberPicked().
//
// deviceChanged() is emitted whenever the port may lead to another device than before:
// another number chosen, the number tied anew by the list or a search, the port opened
// afresh by the retry (an adapter plugged back in need not be the one pulled out). What
// was read through the port before belongs to the device before.
//
// GUI thread only. Never raises a box itself; the list asks and reports through the
// dialog seam.
class PortController final : public QObject {
    Q_OBJECT
public:
    static constexpr int ReopenPeriodMs = 2000; // finds a plugged-in adapter soon, costs nothing

    // Takes `line` over (the PC's serial port, a ComPort, when null). `label` shows whether
    // the port is open, `listButton` is the "…" beside the number; the list gives numbers
    // up to `highestNumber`. Nothing opens until choose().
    PortController(SerialLine* line, PortStateLabel* label, QToolButton* listButton, int highestNumber,
                   QWidget* window);

    SerialLine& line() const { return *m_line; }
    int number() const { return m_line->portNumber(); }

    // The rate and parity of every open from now on. A line that refuses them stays
    // closed until the next try.
    void setLineSettings(int baud, SerialLine::Parity parity);
    // Closes the port and opens port `number` afresh: close, rate, parity, number, open.
    // A port that cannot be opened stays closed and says why on the label.
    void choose(int number);
    // The list of the system's serial ports, from the "…" button.
    void pick();
    // Ties the number to `port` as a pick from the list does, without opening anything;
    // the number to choose now (another one on Windows), or 0 when nothing changed.
    int tieTo(const SerialPortEntry& port);
    // Opens a closed port again, and one left on a device that its number no longer names;
    // an open port on its own device is never touched, so nothing received is lost. Port 0
    // is never tried. TimerReopen calls it every 2 s.
    void reopenIfLost();
    // Opens the port again on the device its number names, after a search closed it for a
    // while: one that was open before is taken as the same device (nothing is announced);
    // one that was closed and opens now may be another, as at the retry.
    void reopenAfterSearch(bool wasOpen);
    // While held, the retry leaves the port as it is and the list is not offered: an
    // upload or a search under way must not be cut off by a reopen or a new link.
    void setHeld(bool held);
    bool held() const { return m_held; }

signals:
    void deviceChanged();
    // The list chose another port number (Windows: COMn of the port picked). The window
    // shows it in its number box and chooses it.
    void numberPicked(int number);

private:
    // "Open" or "Closed" and why, as the line is now: after every open tried here, and
    // whenever the line tells that it closed (by itself, when its device went away).
    void showState();
    void openLine();
    // After a pick: another number goes to the window, the same one opens afresh.
    void follow(int picked);

    SerialLine* m_line;
    PortStateLabel* m_label;
    QToolButton* m_listButton;
    QWidget* m_window;
    QTimer* m_reopenTimer;
    int m_highestNumber;
    int m_baud = 9600;
    SerialLine::Parity m_parity = SerialLine::Parity::None;
    bool m_held = false;
};
