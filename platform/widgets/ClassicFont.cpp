/*
 * Builds a font from an ordered family list, in which the first installed family wins.
 */
#include "ClassicFont.h"

QFont ClassicFont(int pointSize)
{
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPointSize(pointSize);
    return font;
}
