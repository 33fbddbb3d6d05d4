#pragma once
#include <QList>
#include <QRect>

// Where a window opens on the screens. Every rectangle is a window frame: the outer
// rectangle, title bar and borders included, in the desktop's coordinates.
struct WindowPlaceRequest {
    QRect design;       // at its design place and size
    QRect remembered;   // where the engineer left it in an earlier run; null: nowhere
    QList<QRect> areas; // each screen's available area (task bars left out), the primary first
    QRect keepVisible;  // what the window should rather not cover (the main window's buttons); null: nothing
};

// The remembered place where it lies wholly on one area. Otherwise the design place on the
// area that holds the design's top left corner (else the primary's), the size cut to that
// area; where the window does not fit there, the place inside the area that covers the
// least of `keepVisible` and, of those, lies nearest the design place.
QRect PlaceWindow(const WindowPlaceRequest& request);
