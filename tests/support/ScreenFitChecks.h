/*
 * Checks that a window's texts, and the window itself, have room enough. The text check goes
 * through the descendants of a widget, compares the space a caption needs in its own font with
 * what its control has, and returns one line per misfit, so an empty list is a pass. The other
 * check compares a window's frame with its screen.
 */
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QWidget>

// Every text of the visible controls under `root` that its control is too small for:
// "objectName 'text'".
inline QStringList cutTexts(const QWidget* root)
{
    QStringList cut;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        // Visibility is relative to `root`, so this also works before `root` itself is shown.
        if (!widget->isVisibleTo(root))
            continue;
        const QFontMetrics metrics(widget->font());
        QString text;
        int needed = 0;
        int room = widget->width();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
            if (text.isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            // An unset indent is -1 and counts as 0: a frameless label 100 wide with margin 2
            // keeps 96.
            room = label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0);
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    cut << QStringLiteral("%1 '%2'").arg(widget->objectName(), text);
                continue;
            }
            // A label with a buddy draws its "&" as the mnemonic's underline.
            needed = metrics.horizontalAdvance(label->buddy() ? QString(text).remove(QLatin1Char('&')) : text);
        } else if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
            // These are abstract buttons too, so they come before the general case; their size
            // hint includes the indicator.
            text = static_cast<const QAbstractButton*>(widget)->text();
            needed = widget->sizeHint().width();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            // A caption 40 wide with an icon 16 wide needs 40 + 16 + 4 + 4 = 64.
            needed = metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')))
                     + (button->icon().isNull() ? 0 : button->iconSize().width() + 4) + 4;
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            text = group->title();
            needed = metrics.horizontalAdvance(text) + 16;
        } else {
            continue;
        }
        if (needed > room)
            cut << QStringLiteral("%1 '%2' needs %3, has %4").arg(widget->objectName(), text).arg(needed).arg(room);
    }
    return cut;
}

// The frame of `window` lies wholly on its screen's available area.
inline bool onTheScreen(const QWidget* window)
{
    // The frame includes the title bar and borders; the available area leaves out taskbars.
    return window->screen()->availableGeometry().contains(window->frameGeometry());
}
