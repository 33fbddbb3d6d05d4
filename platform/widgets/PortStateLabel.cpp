/*
 * A label that shows a port's state as one word and keeps the reason for a closed port in its
 * tips, clearing them when it opens.
 */
#include "PortStateLabel.h"

PortStateLabel::PortStateLabel(QWidget* parent) : QLabel(QStringLiteral("Closed"), parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x80)); // teal
    setPalette(palette);
}

void PortStateLabel::showOpen(bool open, const QString& reason)
{
    setText(open ? QStringLiteral("Open") : QStringLiteral("Closed"));
    const QString why = open ? QString() : reason;
    setToolTip(why);
    setStatusTip(why);
    setAccessibleDescription(why);
}
