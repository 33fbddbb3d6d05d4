#include "PortStateLabel.h"

PortStateLabel::PortStateLabel(QWidget* parent) : QLabel(QStringLiteral("Closed"), parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x80)); // teal
    setPalette(palette);
}

void PortStateLabel::showOpen(bool open, const QString& reason)
{
    const QString text = open ? QStringLiteral("Open") : QStringLiteral("Closed");
    const QString why = open ? QString() : reason;
    // Nothing is set again when nothing changed: a tip set again is news to every listener.
    if (text == this->text() && why == toolTip())
        return;
    setText(text);
    setToolTip(why);
    setStatusTip(why);
    setAccessibleDescription(why);
}
