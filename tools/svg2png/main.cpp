// Renders an SVG drawing to PNG on white at its own size and at twice that size, so that
// a program can show the drawing without Qt SVG:
//     svg2png drawing.svg picture.png picture@2x.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(QSvgRenderer& renderer, int scale, const QString& path)
{
    QImage image(renderer.defaultSize() * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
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
    if (argc != 4) {
        std::fprintf(stderr, "usage: svg2png drawing.svg picture.png picture@2x.png\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        std::fprintf(stderr, "svg2png: %s is not a drawing\n", argv[1]);
        return 1;
    }
    for (int scale : {1, 2}) {
        const char* path = argv[1 + scale];
        if (!render(renderer, scale, QString::fromLocal8Bit(path))) {
            std::fprintf(stderr, "svg2png: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
