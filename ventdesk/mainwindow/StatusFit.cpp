#include "StatusFit.h"

#include <QFontMetrics>
#include <QRect>

namespace {

bool fits(const QString& text, QFont& font, int pixelSize, QSize room, bool wrap)
{
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    if (!wrap)
        return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 16), Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

} // namespace

TextFit FitText(const QString& text, QFont font, QSize room, int largest, int smallest)
{
    for (const bool wrap : {false, true})
        for (int size = largest; size >= smallest; --size)
            if (fits(text, font, size, room, wrap))
                return {size, wrap};
    return {};
}
