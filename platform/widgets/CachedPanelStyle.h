#pragma once
#include <QProxyStyle>

// The application's style, with the panel of a line edit (its frame and background) drawn
// once for each look and then copied. The style draws it as antialiased paths, which cost
// a field more than its text at every repaint, however small: a value that changes, a caret
// that blinks. A look is told by the panel's size, state and the colours it may use, not
// the text's (each page field has a text colour of its own).
class CachedPanelStyle final : public QProxyStyle {
public:
    CachedPanelStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};
