#include "ReceiveBar.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace {

// The outline that the Fusion style draws round a frame of `colour`.
QColor outlineOf(const QColor& colour) { return colour.darker(140); }

// A box of `fill` with a one-pixel outline whose corner pixels are left out, so that the
// box reads as rounded without an antialiased path; nothing for a box too small to hold both.
void drawBox(QPainter& painter, const QRect& box, const QColor& fill, const QColor& outline)
{
    if (box.width() < 3 || box.height() < 3)
        return;
    painter.fillRect(box.adjusted(1, 1, -1, -1), fill);
    painter.fillRect(box.left() + 1, box.top(), box.width() - 2, 1, outline);
    painter.fillRect(box.left() + 1, box.bottom(), box.width() - 2, 1, outline);
    painter.fillRect(box.left(), box.top() + 1, 1, box.height() - 2, outline);
    painter.fillRect(box.right(), box.top() + 1, 1, box.height() - 2, outline);
}

} // namespace

bool ReceiveBarMoves(int from, int to, int maximum, int width)
{
    if (from == to)
        return false;
    if (to == 0 || to == maximum || maximum <= 0)
        return true;
    return qint64(std::abs(to - from)) * width >= maximum;
}

ReceiveBar::ReceiveBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    // Opaque, so that a new position repaints the bar alone and not the group box behind it.
    setAutoFillBackground(true);
}

void ReceiveBar::showCount(int count)
{
    const int value = std::clamp(count, minimum(), maximum());
    if (!ReceiveBarMoves(this->value(), value, maximum(), width()))
        return;
    setUpdatesEnabled(false);
    setValue(value);
    setUpdatesEnabled(true); // schedules the redraw
}

void ReceiveBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect groove = rect();
    const QColor base = palette().color(QPalette::Base);
    drawBox(painter, groove, base, outlineOf(palette().color(QPalette::Window)));
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0)
        return;
    const int filled = int((value() - minimum()) * groove.width() / span);
    const QColor highlight = palette().color(QPalette::Highlight);
    drawBox(painter, QRect(groove.left(), groove.top(), filled, groove.height()), highlight, outlineOf(highlight));
}
