/*
 * Draws single shapes through GraphCanvas on a small white image and compares the result with
 * pixels worked out by hand. A test hands a lambda to drawOnPaper, which sets a black pen and a
 * red brush, and then reads the returned image with painted or pixel by pixel. Pen and brush
 * differ in colour, so a test can tell outline from fill. Each drawing has an image of its own, so
 * the tests share no state.
 */
#include "GraphCanvas.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

const QColor Paper(255, 255, 255);

// The pixels of `image` that are not paper.
Pixels painted(const QImage& image)
{
    Pixels pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Paper)
                pixels.insert({x, y});
    return pixels;
}

template <typename Draw>
QImage drawOnPaper(Draw draw, int width = 16, int height = 16)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, which painted would otherwise report as drawn.
    image.fill(Paper);
    QPainter painter(&image);
    GraphCanvas canvas(painter);
    canvas.setPen(GraphColour::Black);
    canvas.setBrush(GraphColour::Red);
    draw(canvas);
    return image;
}

// Beyond the 32-bit range, so an end narrowed to int on its way would put the line elsewhere.
constexpr int64_t Far = int64_t{1} << 32;

} // namespace

// Lets QTest keep the type in a data column. The macro has to stand outside the anonymous
// namespace, and the alias keeps the commas of the template arguments out of it.
Q_DECLARE_METATYPE(Pixels)

class GraphCanvasTest final : public QObject {
    Q_OBJECT
private slots:
    void line_litsTheNearestPixels_data()
    {
        QTest::addColumn<QList<qint64>>("ends"); // x1, y1, x2, y2
        QTest::addColumn<Pixels>("pixels");
        QTest::newRow("level: end left out") << QList<qint64>{2, 2, 6, 2} << Pixels{{2, 2}, {3, 2}, {4, 2}, {5, 2}};
        QTest::newRow("level leftward") << QList<qint64>{6, 2, 2, 2} << Pixels{{6, 2}, {5, 2}, {4, 2}, {3, 2}};
        QTest::newRow("upward") << QList<qint64>{3, 9, 3, 6} << Pixels{{3, 9}, {3, 8}, {3, 7}};
        QTest::newRow("one step: start only") << QList<qint64>{4, 4, 5, 5} << Pixels{{4, 4}};
        QTest::newRow("same point: nothing") << QList<qint64>{4, 4, 4, 4} << Pixels{};
        // At x = 2 the exact y is 0.5, and row 0 is expected. The next row draws from the other
        // end and must choose the same, so the rounding may not depend on the direction.
        QTest::newRow("flat, midway goes up") << QList<qint64>{0, 0, 4, 1} << Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 1}};
        QTest::newRow("flat backward, same midway") << QList<qint64>{4, 1, 0, 0}
                                                    << Pixels{{4, 1}, {3, 1}, {2, 0}, {1, 0}};
        QTest::newRow("steep, midway goes left") << QList<qint64>{0, 0, 1, 4} << Pixels{{0, 0}, {0, 1}, {0, 2}, {1, 3}};
        QTest::newRow("steep backward, same midway") << QList<qint64>{1, 4, 0, 0}
                                                     << Pixels{{1, 4}, {1, 3}, {0, 2}, {0, 1}};
        QTest::newRow("diagonal tick") << QList<qint64>{5, 5, 7, 7} << Pixels{{5, 5}, {6, 6}};
        QTest::newRow("far ends, clipped to the image") << QList<qint64>{-Far, 3, Far, 3} << [] {
            Pixels row;
            for (int x = 0; x < 16; ++x)
                row.insert({x, 3});
            return row;
        }();
        // The slope is one half through (0, 8), so x = 1 gives 8.5, which goes up to 8. The line's
        // height of 2^32 times the 2^32 columns from its left end to x = 0 is 2^64.
        QTest::newRow("far ends, products beyond 64 bits")
            << QList<qint64>{-Far, -Far / 2 + 8, Far, Far / 2 + 8} << Pixels{{0, 8}, {1, 8}, {2, 9}, {3, 9}, {4, 10},
                                                                          {5, 10}, {6, 11}, {7, 11}, {8, 12}, {9, 12},
                                                                          {10, 13}, {11, 13}, {12, 14}, {13, 14},
                                                                          {14, 15}, {15, 15}};
    }
    void line_litsTheNearestPixels()
    {
        QFETCH(QList<qint64>, ends);
        QFETCH(Pixels, pixels);
        const QImage image = drawOnPaper([&](GraphCanvas& canvas) { canvas.line(ends[0], ends[1], ends[2], ends[3]); });
        QCOMPARE(painted(image), pixels);
    }

    void lineTo_goesOnFromTheEndOfTheLastLine()
    {
        const QImage image = drawOnPaper([](GraphCanvas& canvas) {
            canvas.moveTo(2, 2);
            canvas.lineTo(4, 2);
            canvas.lineTo(4, 4);
        });
        // (4, 2) is left out as the end of the first line but lit as the start of the second, so
        // the joint has no gap.
        QCOMPARE(painted(image), (Pixels{{2, 2}, {3, 2}, {4, 2}, {4, 3}}));
    }

    void rectangle_leavesOutItsRightAndBottomEdges()
    {
        const QImage image = drawOnPaper([](GraphCanvas& canvas) { canvas.fillSquare({5, 5}); });
        Pixels square;
        // Around 5 the square runs from 3 up to but not including 7, so it reaches two pixels
        // before the point and one after.
        for (int y = 3; y <= 6; ++y)
            for (int x = 3; x <= 6; ++x)
                square.insert({x, y});
        QCOMPARE(painted(image), square);
        QCOMPARE(image.pixelColor(3, 3), GraphColour::Red);
    }

    void polygon_isFilledInsideAndOutlinedWithThePen()
    {
        const QImage image = drawOnPaper([](GraphCanvas& canvas) { canvas.polygon({{2, 2}, {2, 6}, {6, 6}, {6, 2}}); });
        for (int y = 2; y <= 6; ++y)
            for (int x = 2; x <= 6; ++x) {
                const bool edge = x == 2 || x == 6 || y == 2 || y == 6;
                QCOMPARE(image.pixelColor(x, y), edge ? GraphColour::Black : GraphColour::Red);
            }
        // The 5 by 5 pixels are checked above; the count shows that nothing outside them was
        // painted.
        QCOMPARE(painted(image).size(), size_t(25));
    }

    void polygon_slopedEdgeFillsUpToTheOutline()
    {
        // A zone as the filter graph draws it: no paper left between fill and outline.
        const QImage image = drawOnPaper([](GraphCanvas& canvas) { canvas.polygon({{1, 14}, {1, 9}, {14, 2}, {14, 14}}); });
        for (int x = 2; x < 14; ++x) {
            // Row 14 is the bottom outline, so the climb starts just above it. It stops at the
            // first pixel that is not red, which a gap under the sloped edge would make paper
            // instead of black.
            int y = 13;
            while (image.pixelColor(x, y) == GraphColour::Red)
                --y;
            QCOMPARE(image.pixelColor(x, y), GraphColour::Black);
        }
    }

    void text_standsInABoxOfTheBrushColour()
    {
        const QImage image = drawOnPaper(
            [](GraphCanvas& canvas) {
                canvas.setFontColour(GraphColour::Blue);
                canvas.textOut(3, 4, QStringLiteral("8"));
            },
            32, 32);
        QCOMPARE(image.pixelColor(3, 4), GraphColour::Red);
        QCOMPARE(image.pixelColor(2, 4), Paper);
        QCOMPARE(image.pixelColor(3, 3), Paper);
        bool hasText = false;
        // Which pixels the glyph covers depends on the font, so one pixel of the exact font colour
        // anywhere in this part is enough.
        for (int y = 4; y < 20; ++y)
            for (int x = 3; x < 12; ++x)
                hasText = hasText || image.pixelColor(x, y) == GraphColour::Blue;
        QVERIFY(hasText);
    }
};

#include "GraphCanvasTest.moc"

// The class is known only in this source file, so a runner gets it as a QObject. It has no parent,
// which leaves its deletion to the caller.
QObject* newGraphCanvasTest() { return new GraphCanvasTest; }
