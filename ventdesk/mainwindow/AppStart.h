#pragma once

class SerialLine;

// Before the application object. On X11 Qt sends frames through shared memory, and then
// waits for the X server (a round trip, which also wakes Qt's X reader) before it paints
// again where it flushed last: every tick that moves "Receiving", twice a poll. ventdesk's
// frames are a few small rectangles, which cost less copied to the server than that wait,
// so frames are copied, unless the environment chose already.
void PrepareWindowSystem();

// Creates the four windows in their fixed order (main window, Overview, Log,
// Graph), all hidden, and sets the globals Form1 to Form4. The main window talks
// through `port` (and owns it) when given, else through the PC's serial port.
void CreateForms(SerialLine* port = nullptr);
// Destroys them in reverse order and clears the globals.
void DestroyForms();
