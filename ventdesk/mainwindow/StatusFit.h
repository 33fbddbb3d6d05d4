#pragma once
#include <QFont>
#include <QSize>
#include <QString>

// How a text of the status panel is written so that it shows whole in its room.
struct TextFit {
    int pixelSize = 0; // 0: it does not fit at any size allowed
    bool wrapped = false;
};

// The largest pixel size from `largest` down to `smallest` at which `text` in `font` fits
// `room` on one line; failing that, the largest at which it fits on as many lines as the
// room's height holds, broken between words.
TextFit FitText(const QString& text, QFont font, QSize room, int largest, int smallest);
