#pragma once
#include "GraphCanvas.h"
#include "Graphs.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>

// Golden pictures: a drawing compared pixel for pixel with a PNG file in fixtures/.

// One button-face colour for every run, whatever the style would give.
inline void useFixedButtonFace()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    QApplication::setPalette(palette);
}

// Draws from the store's values, as the Graph window does.
// With `texts`, the boxes of its texts are added to it.
inline QImage drawGraph(void (*draw)(QPainter&, const GraphValues&, std::vector<QRect>*),
                        const GraphValues& values = StoreGraphValues(), std::vector<QRect>* texts = nullptr)
{
    QImage image(GraphWidth, GraphHeight, QImage::Format_RGB32);
    image.fill(Qt::white); // what a drawing leaves unpainted shows
    QPainter painter(&image);
    draw(painter, values, texts);
    return image;
}

// Empty when `actual` equals the golden picture `name`; otherwise why not, with the
// actual picture saved in graph-actual/ of the working folder for a look.
inline QString differenceFromGolden(const QImage& actual, const QString& fixtures, const QString& name)
{
    const QImage expected = QImage(fixtures + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32);
    QString difference;
    if (expected.size() != actual.size()) {
        difference = QStringLiteral("no golden picture of %1x%2").arg(actual.width()).arg(actual.height());
    } else {
        for (int y = 0; y < actual.height() && difference.isEmpty(); ++y)
            for (int x = 0; x < actual.width() && difference.isEmpty(); ++x)
                if (actual.pixel(x, y) != expected.pixel(x, y))
                    difference = QStringLiteral("first difference at (%1, %2): expected %3, drawn %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(expected.pixel(x, y)).name(), QColor(actual.pixel(x, y)).name());
    }
    if (difference.isEmpty())
        return difference;
    const QString saved = QDir::current().absoluteFilePath(QStringLiteral("graph-actual/") + name);
    QDir().mkpath(QFileInfo(saved).path());
    actual.save(saved);
    return QStringLiteral("%1: %2; the drawing is saved as %3").arg(name, difference, saved);
}
