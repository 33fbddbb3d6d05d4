#pragma once

class SerialLine;

// Creates the four windows in their fixed order (main window, Overview, Log,
// Graph), all hidden, and sets the globals Form1 to Form4. The main window talks
// through `port` (and owns it) when given, else through the PC's serial port.
void CreateForms(SerialLine* port = nullptr);
// Destroys them in reverse order and clears the globals.
void DestroyForms();
