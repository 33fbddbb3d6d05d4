#pragma once

// Creates the four windows in their fixed order (main window, Overview, Log,
// Graph), all hidden, and sets the globals Form1 to Form4.
void CreateForms();
// Destroys them in reverse order and clears the globals.
void DestroyForms();
