#pragma once

// Pseudo-terminals have no modem lines: Linux refuses TIOCMGET, TIOCMSET, TIOCMBIS and
// TIOCMBIC on them. While emulation is on, this test program answers those requests
// itself, with lines that start low on every descriptor (as on a driver that does not
// raise them at open), so that a test can see which lines a serial port switched on.
namespace emulatedmodemlines {

void setEnabled(bool on); // off: every request goes to the system; switching clears all lines
int lines(int fd);        // TIOCM_DTR, TIOCM_RTS, ... as last set on `fd`

} // namespace emulatedmodemlines
