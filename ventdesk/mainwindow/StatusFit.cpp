#include "StatusFit.h"

#include <QFontMetrics>
#include <QHash>
#include <QRect>

namespace {

constexpr qsizetype KnownFitsKept = 64;

// What a fit depends on. Compared field by field: a key made as text (the font's
// description among it) cost more than the rest of a status change.
struct FitQuestion {
    QString text;
    QFont font;
    QSize room;
    int largest;
    int smallest;
    bool operator==(const FitQuestion&) const = default;
};

size_t qHash(const FitQuestion& question, size_t seed = 0)
{
    return qHashMulti(seed, question.text, question.font, question.room.width(), question.room.height(),
                      question.largest, question.smallest);
}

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
    static QHash<FitQuestion, TextFit> known;
    const FitQuestion question{text, font, room, largest, smallest};
    if (const auto found = known.constFind(question); found != known.constEnd())
        return *found;
    if (known.size() >= KnownFitsKept)
        known.clear();
    TextFit fit;
    for (const bool wrap : {false, true})
        for (int size = largest; size >= smallest && fit.pixelSize == 0; --size)
            if (fits(text, font, size, room, wrap))
                fit = {size, wrap};
    known.insert(question, fit);
    return fit;
}
