#pragma once
struct SerialPortEntry;
class QToolButton;
class QWidget;

// The small "…" button beside a port number that opens the port list
// ("ButtonPorts"); its click calls PickPortFor.
QToolButton* NewPortListButton(QWidget* parent);

// The port list behind the button beside a port number: the engineer picks one of the
// system's serial ports for port `number`. On Windows the pick gives the port's own
// number; elsewhere it makes (or moves, after asking) the COMn link in the ports
// folder. Returns the number the program is to use now (reopen it), or 0 when nothing
// changed. Questions and errors go through the dialog seam.
int PickPortFor(QWidget* parent, int number, int highestNumber);

// Ties port `number` to `port` as a pick from the list does; the same return value.
int TiePortTo(QWidget* parent, int number, const SerialPortEntry& port, int highestNumber);
