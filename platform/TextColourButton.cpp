/*
 * Paints a push button in separate steps so that a colour of its own reaches the caption only. An
 * invalid colour, the state before one is set, means the palette's ButtonText.
 */
#include "TextColourButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void TextColourButton::setTextColour(const QColor& colour)
{
    if (colour == m_textColour)
        return;
    m_textColour = colour;
    update();
}

QColor TextColourButton::textColour() const
{
    return m_textColour.isValid() ? m_textColour : palette().color(QPalette::ButtonText);
}

// The parts that QPushButton draws as one control, with the caption's palette apart.
void TextColourButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    // The bevel is already drawn with the unchanged option; the copy confines the new colour and
    // the contents rectangle to the label.
    QStyleOptionButton caption = option;
    caption.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (m_textColour.isValid())
        caption.palette.setColor(QPalette::ButtonText, m_textColour);
    painter.drawControl(QStyle::CE_PushButtonLabel, caption);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Assigns just the base part the two option types share; its rectangle is replaced next.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
