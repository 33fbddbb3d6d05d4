// Renders an SVG drawing to PNG on white at its own size and at twice that size, so that
// a program can show the drawing without Qt SVG; or, for a desktop's icon themes, to a
// square of SIZE pixels on a transparent ground:
//     svg2png drawing.svg picture.png picture@2x.png
//     svg2png --icon SIZE drawing.svg icon.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool render(QSvgRenderer& renderer, QSize size, QImage::Format format, const QString& path)
{
    QImage image(size, format);
    image.fill(format == QImage::Format_ARGB32 ? QColor(Qt::transparent) : QColor(Qt::white));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a build step: the drawings' texts need fonts, not a display
    const QGuiApplication app(argc, argv);
    const bool icon = argc == 5 && std::strcmp(argv[1], "--icon") == 0;
    const int iconSize = icon ? std::atoi(argv[2]) : 0;
    if ((argc != 4 && !icon) || (icon && (iconSize < 1 || iconSize > 1024))) {
        std::fprintf(stderr, "usage: svg2png drawing.svg picture.png picture@2x.png\n"
                             "       svg2png --icon SIZE drawing.svg icon.png\n");
        return 2;
    }
    const char* drawing = icon ? argv[3] : argv[1];
    QSvgRenderer renderer(QString::fromLocal8Bit(drawing));
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        std::fprintf(stderr, "svg2png: %s is not a drawing\n", drawing);
        return 1;
    }
    if (icon) {
        if (!render(renderer, QSize(iconSize, iconSize), QImage::Format_ARGB32, QString::fromLocal8Bit(argv[4]))) {
            std::fprintf(stderr, "svg2png: cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
    for (int scale : {1, 2}) {
        const char* path = argv[1 + scale];
        if (!render(renderer, renderer.defaultSize() * scale, QImage::Format_RGB32, QString::fromLocal8Bit(path))) {
            std::fprintf(stderr, "svg2png: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
