/*
 * Gives a push button's caption a colour of its own by way of a private style. The constructor
 * hands the button a proxy style; setTextColour() stores the colour and asks for a repaint, and
 * during that repaint the style reads textColour() and puts it into a copy of the style option.
 */
#include "TextColourButton.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

// The application's style, with the caption of a TextColourButton in the button's colour.
class CaptionColourStyle final : public QProxyStyle {
public:
    // Over a style of the application's own kind: the rest of the button looks like every other.
    CaptionColourStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qobject_cast<const TextColourButton*>(widget);
        const auto* buttonOption = qstyleoption_cast<const QStyleOptionButton*>(option);
        // Only the label element is recoloured; a caption whose colour equals the option's
        // ButtonText goes straight to the base style, with no copy made.
        if (element != CE_PushButtonLabel || !button || !buttonOption
            || button->textColour() == buttonOption->palette.color(QPalette::ButtonText)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionButton caption = *buttonOption;
        caption.palette.setColor(QPalette::ButtonText, button->textColour());
        QProxyStyle::drawControl(element, &caption, painter, widget);
    }
};

} // namespace

TextColourButton::TextColourButton(const QIcon& icon, const QString& caption, QWidget* parent)
    : QPushButton(icon, caption, parent)
{
    auto* style = new CaptionColourStyle;
    // QWidget::setStyle() leaves ownership with the caller, so this parent is what deletes the
    // style along with the button.
    style->setParent(this);
    setStyle(style);
}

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
