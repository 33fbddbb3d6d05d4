#pragma once
#include <QColor>
#include <QImage>

// Pixels of a drawn widget that are plainly red: a caption drawn red, whatever the
// antialiasing does to its edges.
inline int redPixels(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red() > 180 && pixel.green() < 80 && pixel.blue() < 80;
        }
    return red;
}
