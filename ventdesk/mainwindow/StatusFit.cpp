#include "StatusFit.h"

#include <QFontMetrics>
#include <QHash>
#include <QRect>

namespace {

constexpr qsizetype KnownFitsKept = 64;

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
    // The status line changes twice a poll between the same few texts, and measuring a
    // text shapes it anew each time: the answers are kept, a few dozen at most.
    static QHash<QString, TextFit> known;
    const QString key = QStringLiteral("%1|%2|%3x%4|%5|%6")
                            .arg(font.key())
                            .arg(largest)
                            .arg(room.width())
                            .arg(room.height())
                            .arg(smallest)
                            .arg(text);
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    if (known.size() >= KnownFitsKept)
        known.clear();
    TextFit fit;
    for (const bool wrap : {false, true})
        for (int size = largest; size >= smallest && fit.pixelSize == 0; --size)
            if (fits(text, font, size, room, wrap))
                fit = {size, wrap};
    known.insert(key, fit);
    return fit;
}
