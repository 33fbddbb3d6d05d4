/*
 * Watches the application's focus changes and moves a single frame to the newly focused widget,
 * hiding it when a window or nothing has the focus; the frame paints its own square-cornered
 * outline.
 */
#include "FocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <utility>

namespace {

constexpr int RingWidth = 2;

QPointer<FocusRing> Ring; // lives in the focused widget's parent, and goes with it

void follow(QWidget* now)
{
    if (!now || now->isWindow()) {
        if (Ring)
            Ring->setWidget(nullptr);
        return;
    }
    // Null at the first focus change, and again once the ring was destroyed along with a parent; a
    // new one is made then.
    if (!Ring)
        Ring = new FocusRing;
    Ring->setWidget(now);
}

} // namespace

FocusRing::FocusRing(QWidget* parent) : QFocusFrame(parent)
{
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FocusRing::install()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { follow(now); });
}

FocusRing* FocusRing::current() { return Ring; }

void FocusRing::paintEvent(QPaintEvent*)
{
    if (!widget())
        return;
    QPainter painter(this);
    QPen pen(widget()->palette().color(QPalette::Active, QPalette::Highlight), RingWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen straddles its path, so each side moves in by 2 / 2.0 = 1 to keep the whole stroke
    // inside the frame.
    painter.drawRect(QRectF(rect()).adjusted(RingWidth / 2.0, RingWidth / 2.0, -RingWidth / 2.0, -RingWidth / 2.0));
}
