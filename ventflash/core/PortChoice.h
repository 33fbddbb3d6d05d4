#pragma once
#include <QByteArray>
#include <cstdint>

// The rates the baud box offers; the boot loader measures the rate from the sync byte.
constexpr int UploadBaudRates[] = {19200, 38400, 57600, 115200};
constexpr int DefaultBaudRate = 19200;

// The port number and rate the serial port was last set up for; port 0 and 19,200
// baud at program start.
extern int16_t ActivePort;
extern int ActiveBaud;

// The port check: true, with ActivePort and ActiveBaud set to them, when `position` or
// `baud` differs from what the port was last set up for. The caller then sets the port up
// afresh (close, the rate, even parity, port number, open); a port that refuses stays
// closed until the 2 s retry.
bool PortChoiceChanged(int16_t position, int baud);

// The baud rate that the text of the "Baud" key names; DefaultBaudRate for anything
// that is not one of UploadBaudRates (a missing key included).
int BaudRateFromSetting(const QByteArray& text);
