// The chart's arithmetic without a window: zoom steps, panning, wheel steps, data
// ranges, ticks and their labels, date-time serials, the per-column decimation, the
// lines' contrast, and the pixels the chart draws.
#include "ChartAxes.h"
#include "ChartColours.h"
#include "ChartCursor.h"
#include "ChartPlot.h"
#include "DateTimeSerial.h"
#include "LogChart.h"
#include "LogTests.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <limits>

// Lets a test table hold an AxisRange: addColumn and QFETCH pass values through QVariant, which
// needs the type registered. The macro has to stand outside any namespace and before the first
// use.
Q_DECLARE_METATYPE(AxisRange)

namespace {

// A serial counts days from 30 December 1899 and holds the time of day as a fraction, so .5 is
// noon. The serial test below checks this value against QDateTime.
const double Noon15Dec2026 = 46371.5;
// A day has 1440 minutes, so multiples of this can be added straight to a serial.
constexpr double Minute = 1 / 1440.0;
// The fields are the least span, the lowest value and the highest value. These are wide enough
// that only a range near the end of what a double holds runs into them.
constexpr AxisLimits Unlimited{0, -1e300, 1e300};

// Builds a series from points that the tests give in ascending x. Colour, name, scale and breaks
// keep their defaults, so a test that depends on one of them sets it afterwards.
ChartSeries series(std::vector<double> x, std::vector<double> y, bool shown = true, int axis = 0)
{
    ChartSeries s;
    s.x = std::move(x);
    s.y = std::move(y);
    s.shown = shown;
    s.axis = axis;
    return s;
}

// One unit means one value axis, number 0, which is also the axis that series() picks by default.
const QStringList OneAxis{QStringLiteral("°C")};

// How many pixels of `image` have `colour`, and the rows from the highest to the lowest.
struct ColourSpread {
    // With no match, count stays 0, top stays the largest int and bottom -1. Then bottom - top is
    // hugely negative, so a check for a least height fails instead of passing by accident.
    int count = 0;
    int top = std::numeric_limits<int>::max();
    int bottom = -1;
};
// Compares colours exactly, so a pixel blended with its surroundings doesn't count. The tests can
// therefore tell a line from its outline.
ColourSpread spreadOf(const QImage& image, const QColor& colour)
{
    ColourSpread spread;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) {
                ++spread.count;
                spread.top = std::min(spread.top, y);
                spread.bottom = std::max(spread.bottom, y);
            }
    return spread;
}

} // namespace

// The class lives in this source file, so its moc output is included at the end and other code
// reaches it only as a QObject through newChartTest.
class ChartTest : public QObject {
    Q_OBJECT
private slots:
    // `anchor`: where the mouse stands, as a share of the span; the value there stays.
    void zoom_data()
    {
        QTest::addColumn<AxisRange>("range");
        // Above 100 zooms in, below 100 zooms out. The distance from 100 is the share of the span
        // that each end moves when the anchor is in the middle, so 110 leaves 80 percent of the
        // span.
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("anchor");
        QTest::addColumn<AxisRange>("expected");
        QTest::newRow("wheel down trims a tenth off each end") << AxisRange{0, 100} << 110 << 0.5 << AxisRange{10, 90};
        // The tenth is taken of the current span: 80 gives 8 at each end, hence 18 to 82. Zooming
        // out again would not undo a step exactly, since it starts from the smaller span.
        QTest::newRow("second wheel down") << AxisRange{10, 90} << 110 << 0.5 << AxisRange{18, 82};
        QTest::newRow("wheel up widens each end by a tenth") << AxisRange{0, 100} << 90 << 0.5 << AxisRange{-10, 110};
        // The total change of 20 is split by the anchor: a quarter of it, 5, comes off the low end
        // and three quarters, 15, off the high end. The value 25 stays where it was.
        QTest::newRow("in at a quarter") << AxisRange{0, 100} << 110 << 0.25 << AxisRange{5, 85};
        QTest::newRow("in at the low end") << AxisRange{0, 100} << 110 << 0.0 << AxisRange{0, 80};
        QTest::newRow("out at the high end") << AxisRange{0, 100} << 90 << 1.0 << AxisRange{-20, 100};
        // The span of 60 minutes shrinks by 12, of which 0.9 (10.8 minutes) comes off the start
        // and 1.2 minutes off the end. The large serial makes rounding visible here.
        QTest::newRow("in at a time of day") << AxisRange{Noon15Dec2026, Noon15Dec2026 + 60 * Minute} << 110 << 0.9
                                             << AxisRange{Noon15Dec2026 + 10.8 * Minute, Noon15Dec2026 + 58.8 * Minute};
    }
    void zoom()
    {
        QFETCH(AxisRange, range);
        QFETCH(int, percent);
        QFETCH(double, anchor);
        QFETCH(AxisRange, expected);
        const AxisRange zoomed = ZoomedRange(range, percent, Unlimited, anchor);
        // The tolerance is relative, plus a small fixed part for expected values of 0. Near serial
        // 46371 it comes to about 4 milliseconds.
        QVERIFY(qAbs(zoomed.min - expected.min) <= 1e-12 * qAbs(expected.min) + 1e-12);
        QVERIFY(qAbs(zoomed.max - expected.max) <= 1e-12 * qAbs(expected.max) + 1e-12);
        // Checks the rule directly and not only through the expected ends: the value under the
        // mouse must be the same before and after. For the row at a quarter that is 0 + 0.25 * 100
        // and 5 + 0.25 * 80, both 25.
        const double before = range.min + anchor * range.span();
        const double after = zoomed.min + anchor * zoomed.span();
        QVERIFY2(qAbs(after - before) <= 1e-12 * qAbs(before) + 1e-12, qPrintable(QString::number(after - before)));
        if (anchor == 0.5) // the steps of the keys: exact to the bit
            QCOMPARE(zoomed, expected);
    }

    void wheelSteps_data()
    {
        // Qt reports 120 for one notch of a common wheel, while finer devices send smaller parts.
        // A step is due only when the parts add up to 120.
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("a notch down") << QList<int>{-120} << QList<int>{-1};
        QTest::newRow("a notch up") << QList<int>{120} << QList<int>{1};
        QTest::newRow("a touchpad's notch in eighths")
            << QList<int>{15, 15, 15, 15, 15, 15, 15, 15} << QList<int>{0, 0, 0, 0, 0, 0, 0, 1};
        // The sum reaches -128 at the third event, which makes one step and keeps -8. Adding -100
        // gives -108, still no step, and -30 gives -138, the second step. Dropping the rest after
        // a step would lose the second one.
        QTest::newRow("uneven smooth scrolling") << QList<int>{-8, -50, -70, -100, -30} << QList<int>{0, 0, -1, 0, -1};
        QTest::newRow("two notches in one event") << QList<int>{240} << QList<int>{2};
        // The 100 collected upwards is thrown away when the direction changes, so two events of
        // -60 are enough for a step down. Carried over, it would leave the sum at -20 and no step.
        QTest::newRow("turning back starts afresh") << QList<int>{100, -60, -60} << QList<int>{0, 0, -1};
    }
    void wheelSteps()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(QList<int>, steps);
        // One object takes the whole row of deltas, because the part of a notch left over has to
        // carry from one event to the next.
        WheelSteps wheel;
        QList<int> made;
        for (int delta : deltas)
            made << wheel.add(delta);
        QCOMPARE(made, steps);
    }

    void pan_data()
    {
        QTest::addColumn<AxisRange>("range");
        QTest::addColumn<double>("share");
        QTest::addColumn<AxisRange>("expected");
        // Both ends move by share * span, here 0.25 * 100 = 25, so the span stays the same.
        QTest::newRow("towards higher values") << AxisRange{0, 100} << 0.25 << AxisRange{25, 125};
        QTest::newRow("towards lower values") << AxisRange{0, 100} << -0.5 << AxisRange{-50, 50};
        // The full move would give 100 to 200. The range is pushed back until it ends at 150 and
        // keeps its span of 100; cutting off only the high end would have zoomed as well.
        QTest::newRow("stops at the highest") << AxisRange{0, 100} << 1.0 << AxisRange{50, 150};
        // The move of -3 * 50 would reach -170, so the range stops at -100 and still spans 50.
        QTest::newRow("stops at the lowest") << AxisRange{-20, 30} << -3.0 << AxisRange{-100, -50};
    }
    void pan()
    {
        QFETCH(AxisRange, range);
        QFETCH(double, share);
        QFETCH(AxisRange, expected);
        QCOMPARE(PannedRange(range, share, {1, -100, 150}), expected); // limits: span 1 at least, -100 to 150
    }

    // What is drawn at the edge of each series' line, against the chart's white: the line's
    // own colour, or the darker outline under it where the colour alone is too light.
    void lineContrast_atLeast3To1ForEverySeries()
    {
        // The two ends of the scale: (1 + 0.05) / (0 + 0.05) = 21 for black on white, and 1 for a
        // colour on itself.
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::white), 1.0);
        QVERIFY(qAbs(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white) - 4.48) < 0.01); // a known grey
        // Counted so that a changed colour in LogItems that gains or loses an outline is noticed,
        // even when every line still reaches 3:1.
        int outlined = 0;
        for (const LogItem& item : LogItems) {
            const QColor colour = QColor::fromRgb(item.colour);
            const double own = ContrastRatio(colour, Qt::white);
            const std::optional<QColor> outline = LineOutline(colour, Qt::white);
            // An outline surrounds the line, so where there is one it is the outline, not the
            // line's colour, that meets the white.
            const double edge = outline ? ContrastRatio(*outline, Qt::white) : own;
            qInfo("%-22s %-8s %5.2f:1  outline %-8s %5.2f:1", item.caption, qPrintable(colour.name()), own,
                  outline ? qPrintable(outline->name()) : "none", edge);
            // Both directions matter: a light colour must get an outline, and a colour that
            // reaches 3:1 alone must not get one.
            QCOMPARE(outline.has_value(), own < 3);
            QVERIFY2(edge >= 3, item.caption);
            outlined += outline.has_value();
        }
        QCOMPARE(outlined, 5); // T2 aqua, T3 lime, T7 yellow, silver, and the orange of Heating
    }

    void chart_drawsALightLineOverADarkerOutline()
    {
        // Two diagonals that cross, so each line passes through many rows and columns and they
        // cover each other only near the middle.
        ChartSeries s[] = {series({Noon15Dec2026, Noon15Dec2026 + 10 * Minute}, {0, 10}),
                           series({Noon15Dec2026, Noon15Dec2026 + 10 * Minute}, {10, 0})};
        s[0].colour = QColor(255, 255, 0);
        s[1].colour = QColor(0, 0, 255);
        // The chart works on the caller's array: a later test changes a series in place and calls
        // seriesChanged to have it redrawn. The array is declared before the chart so that it also
        // outlives it.
        LogChart chart(s, 2, OneAxis, nullptr);
        chart.resize(400, 300);
        chart.seriesChanged();
        const QImage image = chart.grab().toImage();
        // The second and fourth colours are the outlines of the first and third, the same hue at
        // 0.4 of the brightness: 0.4 * 255 = 102.
        const QColor seen[] = {QColor(255, 255, 0), QColor(102, 102, 0), QColor(0, 0, 255), QColor(0, 0, 102)};
        int drawn[4] = {};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                for (int k = 0; k < 4; ++k)
                    drawn[k] += image.pixelColor(x, y) == seen[k];
        QVERIFY2(drawn[0] > 150, qPrintable(QString::number(drawn[0]))); // the line itself
        // With 300 pixels of line, more than 550 of outline are needed. The allowance of 50 covers
        // the crossing with the blue line and the ends.
        QVERIFY2(drawn[1] > 2 * drawn[0] - 50, qPrintable(QString::number(drawn[1]))); // a pixel each side
        QVERIFY(drawn[2] > 150);
        QCOMPARE(drawn[3], 0); // blue is dark enough alone
    }

    // A zoom that would break a limit is refused as a whole and the range comes back unchanged.
    // Panning differs: there the range moves as far as it can.
    void zoom_beyondItsLimits_leavesTheRange()
    {
        const AxisLimits limits{5, -50, 150};
        QCOMPARE(ZoomedRange({0, 5.5}, 110, limits), (AxisRange{0, 5.5}));      // span would be 4.4
        QCOMPARE(ZoomedRange({-45, 100}, 90, limits), (AxisRange{-45, 100}));   // would start at -59.5
        // The span of this range is already too large for a double and becomes infinite, so any
        // arithmetic with it would give ends that can't be drawn.
        const double huge = std::numeric_limits<double>::max();
        QCOMPARE(ZoomedRange({-huge, huge}, 90, Unlimited), (AxisRange{-huge, huge}));
    }

    // Each value axis spans the shown series drawn against it, in its own unit; the time
    // axis spans every shown series.
    void dataRanges_holdTheShownPointsOfEachAxis()
    {
        // The hidden series reaches further than the others in both time and value, so it would
        // show up in every range that wrongly included it.
        ChartSeries s[] = {series({1, 2, 3}, {5, -4, 7}), series({0, 9}, {100, -100}, false),
                           series({2.5}, {8}), series({1.5, 4}, {5800, 6200}, true, 1),
                           series({2, 3}, {0, 1000}, true, 2)};
        s[4].axisScale = 0.1; // tenths of a percent on a percent axis
        // The start comes from the first series and the end, 4, from the one on axis 1. Time gets
        // no margin, unlike the value axes.
        QCOMPARE(TimeRange(s, 5), (AxisRange{1, 4}));
        const auto celsius = ValueRange(s, 5, 0);
        QVERIFY(celsius);
        // The span of 12 gives a margin of 12 / 20 = 0.6 on each side.
        QCOMPARE(celsius->min, -4.6); // -4 to 8 and a margin
        QCOMPARE(celsius->max, 8.6);
        QCOMPARE(ValueRange(s, 5, 1), (AxisRange{5780, 6220}));
        // The scale is applied before the range is taken: 0 to 1000 becomes 0 to 100, and a
        // twentieth of that is 5.
        QCOMPARE(ValueRange(s, 5, 2), (AxisRange{-5, 105}));
        // No range is returned as an empty optional rather than as a range of zero width, so
        // callers must check before they use it.
        QVERIFY(!ValueRange(s, 5, 3)); // an axis without series
        QVERIFY(!TimeRange(s + 1, 1)); // only a hidden series
        QVERIFY(!ValueRange(s + 1, 1, 0));
        // A single sample has no width of its own, so the time axis gets one minute; a span of 0
        // could not be mapped to pixels. The tolerance allows for rounding at such a large serial
        // and is under a tenth of a millisecond.
        const ChartSeries lone = series({Noon15Dec2026}, {21.5});
        QVERIFY(qAbs(TimeRange(&lone, 1)->span() - Minute) < 1e-9);
    }

    // The extremes stand clear of the frame, a twentieth of the span inside it, and the
    // ticks of the widened range still fall on round steps.
    void dataRanges_leaveAMarginAroundTheValues_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QStringList>("ticks"); // on a 300-pixel axis, 40 pixels apart
        // The axis has room for 300 / 40 = 7.5 steps. The span of 1100 then needs steps of at
        // least 147, and the next round one is 200. The ticks fall on multiples of it, not on the
        // ends of the range.
        QTest::newRow("cooling valve closed to fully open") << 0.0 << 1000.0 << -50.0 << 1050.0
                                                           << QStringList{"0", "200", "400", "600", "800", "1000"};
        // The span of 33.8 gives a margin of 1.69. The widened span of 37.18 over 7.5 steps is
        // 4.96, which just allows steps of 5.
        QTest::newRow("T7 frost to room") << -12.3 << 21.5 << -13.99 << 23.19
                                          << QStringList{"-10", "-5", "0", "5", "10", "15", "20"};
        QTest::newRow("airflows near 6000") << 5900.0 << 6100.0 << 5890.0 << 6110.0
                                            << QStringList{"5900", "5950", "6000", "6050", "6100"};
        // A twentieth of no span would be no margin, so a flat line takes a fixed unit. The step
        // of 0.5 also shows that the labels get as many decimals as the step needs.
        QTest::newRow("a flat line: one unit each side") << 21.5 << 21.5 << 20.5 << 22.5
                                                         << QStringList{"20.5", "21.0", "21.5", "22.0", "22.5"};
    }
    void dataRanges_leaveAMarginAroundTheValues()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QStringList, ticks);
        // The higher value comes first, so a range taken from the first and last sample in that
        // order would come out upside down.
        const ChartSeries s = series({Noon15Dec2026, Noon15Dec2026 + Minute}, {high, low});
        const AxisRange y = *ValueRange(&s, 1, 0);
        QCOMPARE(y.min, min);
        QCOMPARE(y.max, max);
        QVERIFY(y.min < low && high < y.max);
        // The ticks are made from the widened range, as the axis shows it, not from the bare
        // values.
        const AxisTicks shown = ValueTicks(y, 300, 40);
        QStringList labels;
        for (double value : shown.values)
            labels << ValueLabel(value, shown.step);
        QCOMPARE(labels, ticks);
    }

    // The chart's pixels: each shown line in its own colour, a hidden series nowhere.
    void chart_drawsEachShownLineInItsColour_andNoHiddenOne()
    {
        // The middle series is hidden and flat, and the other two cross. If it were drawn, its
        // green would appear in a place no other line fills for long.
        ChartSeries s[] = {series({Noon15Dec2026, Noon15Dec2026 + 10 * Minute}, {0, 10}),
                           series({Noon15Dec2026, Noon15Dec2026 + 10 * Minute}, {5, 5}, false),
                           series({Noon15Dec2026, Noon15Dec2026 + 10 * Minute}, {10, 0})};
        const QColor colours[] = {QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 128, 0)};
        for (int k = 0; k < 3; ++k)
            s[k].colour = colours[k];
        LogChart chart(s, 3, OneAxis, nullptr);
        chart.resize(400, 300);
        // Tells the chart that the series have changed. Changes to the array show in the picture
        // only after this call, as the hiding of a series further down relies on.
        chart.seriesChanged();
        // Grabbing renders the widget into an image without its being shown, which is why no
        // window is needed.
        const QImage image = chart.grab().toImage();
        int drawn[3] = {};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                for (int k = 0; k < 3; ++k)
                    drawn[k] += image.pixelColor(x, y) == colours[k];
        QVERIFY2(drawn[0] > 150, qPrintable(QString::number(drawn[0]))); // a line across the plot
        QVERIFY2(drawn[2] > 150, qPrintable(QString::number(drawn[2])));
        QCOMPARE(drawn[1], 0);

        // The plot is drawn from an image between changes: a cursor keeps the lines, a
        // series hidden since leaves, markers added since show.
        chart.setCursorTime(Noon15Dec2026 + 5 * Minute);
        const QImage withCursor = chart.grab().toImage();
        // The readout is a widget that lies on top of the chart and covers part of it. Its
        // rectangle is left out of the comparison, so that the remaining differences are those of
        // the cursor line.
        const QRect readout = chart.readout()->geometry();
        int changed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                changed += !readout.contains(x, y) && withCursor.pixel(x, y) != image.pixel(x, y);
        // The cursor must run the full height of the plot in this grey; two pixels are allowed for
        // its ends.
        QVERIFY(spreadOf(withCursor, QColor(0x60, 0x60, 0x60)).count >= chart.plotArea().height() - 2);
        QVERIFY2(changed <= chart.plotArea().height(), qPrintable(QString::number(changed))); // the cursor's column alone
        // The image kept between changes still holds this line, so it has to be made anew after
        // seriesChanged, or the blue would remain.
        s[0].shown = false;
        chart.seriesChanged();
        QCOMPARE(spreadOf(chart.grab().toImage(), colours[0]).count, 0);
        chart.setMarkersVisible(true);
        // Markers take their series' colour, so there must be more of it than the bare line had.
        QVERIFY(spreadOf(chart.grab().toImage(), colours[2]).count > drawn[2]);
    }

    // Temperatures near 20 and airflows near 6000 each fill the plot's height on their own
    // axis, °C on the left and m3/h on the right; the axis of a hidden series stands
    // nowhere.
    void chart_drawsEachUnitAgainstItsOwnAxis()
    {
        const std::vector<double> times{Noon15Dec2026, Noon15Dec2026 + 10 * Minute};
        // On one shared axis the temperatures, 4 apart, would be a flat line beside values near
        // 6000. The percent series is hidden so that its axis can be checked for absence.
        ChartSeries s[] = {series(times, {18.5, 22.5}), series(times, {6100, 5900}, true, 1),
                           series(times, {0, 1000}, false, 2)};
        s[0].colour = QColor(0, 0, 255);
        s[1].colour = QColor(128, 0, 0);
        LogChart chart(s, 3, {QStringLiteral("°C"), QStringLiteral("m3/h"), QStringLiteral("%")}, nullptr);
        chart.resize(500, 300);
        chart.seriesChanged();
        const QImage image = chart.grab().toImage();
        const QRect area = chart.plotArea();
        for (const QColor& colour : {s[0].colour, s[1].colour}) {
            const ColourSpread line = spreadOf(image, colour);
            // With a margin of a twentieth at each end a line covers 1 / 1.1, about 91 percent, of
            // the height. Asking for 85 leaves room for rounding.
            QVERIFY2(line.bottom - line.top >= 0.85 * area.height(), qPrintable(colour.name()));
        }
        // Asks for isHidden because the chart itself is never shown: isVisible would be false for
        // every label, wanted or not.
        QVERIFY(!chart.unitLabel(0)->isHidden() && !chart.unitLabel(1)->isHidden());
        QVERIFY(chart.unitLabel(2)->isHidden());
        QCOMPARE(chart.unitLabel(1)->text(), QStringLiteral("m3/h"));
        QVERIFY(chart.unitLabel(0)->geometry().right() < area.left());
        QVERIFY(chart.unitLabel(1)->geometry().left() > area.right());
        const QList<QLabel*> airflow = chart.valueLabels(1);
        // The size is checked first, so front() is never called on an empty list. The labels run
        // from the lowest value to the highest.
        QVERIFY(airflow.size() >= 3 && airflow.front()->geometry().left() > area.right());
        // The airflow axis runs from 5890 to 6110, so 6100 is the highest round tick on it.
        QCOMPARE(airflow.back()->text(), QStringLiteral("6100"));
        QVERIFY(chart.valueLabels(2).isEmpty());
    }

    // The last point at or before the time holds; nothing before the first point, and
    // nothing past a break (the values were stale there). NaN: no value.
    void valueAtOrBefore_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("value");
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("before the first point") << 0.5 << none;
        QTest::newRow("on the first point") << 1.0 << 10.0;
        QTest::newRow("between two points") << 1.9 << 10.0;
        QTest::newRow("on the second point") << 2.0 << 20.0;
        QTest::newRow("past a break") << 3.5 << none;
        // The break itself already counts as stale, so the value ends at the break and not just
        // after it.
        QTest::newRow("on the break") << 3.0 << none;
        // A break ends only with the next sample, which holds from its own time on.
        QTest::newRow("on the point after the break") << 4.0 << 40.0;
        QTest::newRow("after the last point") << 99.0 << 40.0;
    }
    void valueAtOrBefore()
    {
        QFETCH(double, at);
        QFETCH(double, value);
        ChartSeries s = series({1, 2, 4}, {10, 20, 40});
        s.addBreak(3);
        const std::optional<double> found = ValueAtOrBefore(s, at);
        // A NaN is equal to nothing, itself included, so whether there is a value is compared
        // first and the value only when there is one.
        QCOMPARE(found.has_value(), !std::isnan(value));
        if (found)
            QCOMPARE(*found, value);
        // A series without points has no value at any time and must not be read past its end.
        QVERIFY(!ValueAtOrBefore(ChartSeries{}, at));
    }

    // The keys step to the nearest sample time of any shown series; hidden ones are skipped.
    void stepSampleTime_nearestOfTheShownSeries()
    {
        // The samples interleave: 1 and 4 in one series, 2 and 3 in the other. The hidden sample
        // at 2.5 lies between the last two, so stepping from 2 to 3 proves that it is passed over.
        const ChartSeries s[] = {series({1, 4}, {0, 0}), series({2, 3}, {0, 0}), series({2.5}, {0}, false)};
        // The last argument chooses the later (true) or the earlier sample. The step is strict:
        // starting on a sample moves off it.
        QCOMPARE(StepSampleTime(s, 3, 1, true), std::optional<double>(2));
        QCOMPARE(StepSampleTime(s, 3, 2, true), std::optional<double>(3));
        QCOMPARE(StepSampleTime(s, 3, 3, false), std::optional<double>(2));
        // Past the last sample there is nothing to step to and the result is empty; it doesn't
        // wrap around to the first.
        QCOMPARE(StepSampleTime(s, 3, 4, true), std::nullopt);
        QCOMPARE(StepSampleTime(s, 3, 1, false), std::nullopt);
    }

    // Each shown series a line in its colour, in the order given; a colour too light to
    // read takes its outline's.
    void cursorReadout_listsTheShownSeriesInTheirColours()
    {
        // The third series has its first sample a minute after the cursor, so it has a line but a
        // dash for its value. The second is hidden and gets no line.
        ChartSeries s[] = {series({Noon15Dec2026}, {21.5}), series({Noon15Dec2026}, {5}, false),
                           series({Noon15Dec2026 + Minute}, {6000}), series({Noon15Dec2026}, {523})};
        s[0].name = QStringLiteral("T1 (°C)");
        s[0].colour = QColor(0, 0, 255);
        s[1].name = QStringLiteral("T2 (°C)");
        // The angle brackets have to be escaped in the result, or the rich text would take the
        // unit for a tag and drop it.
        s[2].name = QStringLiteral("Supply <m3/h>");
        s[2].colour = QColor(255, 255, 0);
        s[3].name = QStringLiteral("Cooling (%)"); // recorded in tenths, read in percent
        s[3].axisScale = 0.1;
        // These are indices into the series array, so Cooling comes before Supply although it is
        // stored after it.
        const int order[] = {0, 3, 1, 2};
        // Cooling is stored as 523 and shown as 523 * 0.1 = 52.3. No colour was set for it, so its
        // line is black, while the yellow of Supply is replaced by its outline.
        QCOMPARE(CursorReadout(s, order, Noon15Dec2026, Qt::white),
                 QStringLiteral("15-12-2026 12:00:00<br><span style=\"color:#0000ff\">T1 (°C): 21.5</span>"
                                "<br><span style=\"color:#000000\">Cooling (%): 52.3</span>"
                                "<br><span style=\"color:%1\">Supply &lt;m3/h&gt;: -</span>")
                     .arg(LineOutline(s[2].colour, Qt::white)->name()));
    }

    void valueTicks_data()
    {
        QTest::addColumn<AxisRange>("range");
        QTest::addColumn<int>("lengthPx");
        QTest::addColumn<QStringList>("labels");
        // At 28 pixels a label there is room for about 21 steps. The span of 27 then needs at
        // least 1.26 a step, so 2 is taken, and the first tick is the first multiple of 2 inside
        // the range.
        QTest::newRow("temperatures") << AxisRange{-3, 24} << 600 << QStringList{"-2", "0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20", "22", "24"};
        QTest::newRow("airflows") << AxisRange{0, 1000} << 60 << QStringList{"0", "500", "1000"};
        // The step comes out as 0.05, so every label gets two decimals, also 21.40, and they line
        // up in width.
        QTest::newRow("tenths of a degree, zoomed") << AxisRange{21.31, 21.49} << 200 << QStringList{"21.35", "21.40", "21.45"};
        // A tick computed from a negative start can land on a tiny negative number or on minus
        // zero, which would print with a sign.
        QTest::newRow("zero is never -0") << AxisRange{-0.3, 0.3} << 100 << QStringList{"-0.2", "0.0", "0.2"};
        // Without a positive, finite span no step can be found, so both this row and the next give
        // no ticks at all.
        QTest::newRow("nothing to divide") << AxisRange{5, 5} << 600 << QStringList{};
        QTest::newRow("no finite span") << AxisRange{0, std::numeric_limits<double>::infinity()} << 600 << QStringList{};
    }
    void valueTicks()
    {
        QFETCH(AxisRange, range);
        QFETCH(int, lengthPx);
        QFETCH(QStringList, labels);
        const AxisTicks ticks = ValueTicks(range, lengthPx, 28);
        QStringList shown;
        for (double value : ticks.values)
            shown << ValueLabel(value, ticks.step);
        QCOMPARE(shown, labels);
    }

    void timeTicks_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<int>("count");
        // A 900-pixel axis from 15-12-2026 11:58:20, labels at least 80 pixels apart.
        QTest::newRow("two minutes: every 15 s") << 2 * Minute << "11:58:30\n15-12-2026" << 8;
        // The axis has room for 900 / 80 = 11.25 steps. Six hours over that is 32 minutes, just
        // too much for half-hour steps, so hours are used.
        QTest::newRow("a 6-hour run at 2 s: every hour") << 6 * 60 * Minute << "12:00\n15-12-2026" << 6;
        QTest::newRow("a day and a half: every 6 hours") << 36 * 60 * Minute << "12:00\n15-12-2026" << 6;
        // Steps of whole days fall on midnight, so the label is the date alone; shorter steps put
        // the time above the date.
        QTest::newRow("a full run at 60 s: every day") << 10001 * Minute << "16-12-2026" << 7;
        // Ticks fall on serials that are multiples of 50. The first after 46371 is 46400, which is
        // 13 January 2027, and the last within the year is 46700.
        QTest::newRow("a year: every 50 days") << 365.0 << "13-1-2027" << 7;
    }
    void timeTicks()
    {
        QFETCH(double, span);
        QFETCH(QString, firstLabel);
        QFETCH(int, count);
        // 100 seconds before noon, so the axis begins off any round time and the first tick has to
        // be looked for.
        const double start = Noon15Dec2026 - 100 / 86400.0;
        const AxisTicks ticks = TimeTicks({start, start + span}, 900, 80);
        QCOMPARE(static_cast<int>(ticks.values.size()), count);
        QCOMPARE(TimeLabel(ticks.values.front(), ticks.step), firstLabel);
        // Checks the spacing from the step itself: for two minutes, 120 / 15 * 80 = 640 of the 900
        // pixels. The small factor only allows for rounding.
        QVERIFY(span / ticks.step * 80 <= 900 * (1 + 1e-9)); // labels never closer than asked
    }

    void timeLabel_outsideTheShownDates_isEmpty()
    {
        QCOMPARE(TimeLabel(EndShownSerial + 1, 1), QString());
        // A NaN is neither below nor above any limit, so a test for being outside the limits would
        // let it through to the date conversion.
        QCOMPARE(TimeLabel(std::nan(""), 1), QString());
    }

    void dateTimeSerial_countsDaysFrom30December1899_toTheMillisecond()
    {
        QCOMPARE(DateTimeSerial(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
        QCOMPARE(DateTimeSerial(QDateTime(QDate(2026, 12, 15), QTime(12, 0))), Noon15Dec2026);
        // The count runs on evenly below zero: 18:00 on the day before is six hours, a quarter of
        // a day, before the start.
        QCOMPARE(DateTimeSerial(QDateTime(QDate(1899, 12, 29), QTime(18, 0))), -0.25);
        // The last millisecond of a day shows up any loss at once. A double at this size resolves
        // under a microsecond, so the millisecond survives if it is rounded, but may drop by one
        // if it is cut off.
        const QDateTime at(QDate(2026, 12, 15), QTime(23, 59, 59, 999));
        const QString format = QStringLiteral("d-M-yyyy HH:mm:ss.zzz");
        QCOMPARE(SerialDateTime(DateTimeSerial(at)).toString(format), at.toString(format));
    }

    void decimation_keepsFirstLowestHighestLastOfEveryColumn()
    {
        std::vector<double> x;
        std::vector<double> y;
        // Over 100 pixels this makes about 100 samples a column, alternating between 0 and 1, so
        // that each column has a low and a high to keep.
        for (int i = 0; i < 10001; ++i) {
            x.push_back(i);
            y.push_back(i % 2 == 0 ? 0 : 1);
        }
        y[5003] = 50;  // a spike in column 50
        y[7777] = -40; // a dip in column 77
        const PlotMapping m{{0, 10000}, {-50, 50}, QRectF(0, 0, 100, 100)};
        Polyline line;
        DecimatePolyline(x, y, {}, m, line);
        // At most four points for each column. There are 101 of them because the last sample falls
        // on pixel 100.
        QVERIFY(line.points.size() <= 4 * 101);
        // The range from dataBegin up to, but not including, dataEnd holds the points that stand
        // for samples. The view begins and ends on a sample here, so no point was added at an
        // edge.
        QCOMPARE(line.dataBegin, 0);
        QCOMPARE(line.dataEnd, static_cast<int>(line.points.size()));
        int top = 1 << 30;
        int bottom = -(1 << 30);
        for (const QPoint& p : line.points) {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        // Pixel rows count downwards, so the highest value is the smallest y and the lowest value
        // the largest.
        QCOMPARE(top, m.pixelY(50)); // the spike and the dip are kept
        QCOMPARE(bottom, m.pixelY(-40));
        for (std::size_t i = 1; i < line.points.size(); ++i)
            QVERIFY(line.points[i].x() >= line.points[i - 1].x()); // in time order
    }

    void decimation_sparsePoints_allKeptWithTheLineRunningToBothEdges()
    {
        const std::vector<double> x{0, 10, 20, 30, 40};
        const std::vector<double> y{0, 10, 20, 10, 0};
        // The view cuts into the first and the last segment. One unit of x is 10 pixels, so the
        // samples at 10, 20 and 30 fall on 50, 150 and 250.
        const PlotMapping m{{5, 35}, {0, 20}, QRectF(0, 0, 300, 200)};
        Polyline line;
        DecimatePolyline(x, y, {}, m, line);
        // The first and last points were interpolated at the edges and are not samples, so the
        // range leaves them out and markers would skip them.
        QCOMPARE(line.dataBegin, 1);
        QCOMPARE(line.dataEnd, 4);
        QCOMPARE(static_cast<int>(line.points.size()), 5);
        QCOMPARE(line.points.front(), QPoint(0, 150)); // y 5 at x 5 on the left edge
        QCOMPARE(line.points[2], QPoint(150, 0));      // the peak
        QCOMPARE(line.points.back(), QPoint(300, 150));
    }

    void decimation_aSegmentCrossingTheWholeView_isDrawnEdgeToEdge()
    {
        // The samples at 0 and 3 both lie outside the view from 1 to 2, yet the line between them
        // passes through it. Dropping what is out of view sample by sample would lose it.
        const PlotMapping m{{1, 2}, {0, 10}, QRectF(0, 0, 100, 100)};
        Polyline line;
        DecimatePolyline({0, 3}, {0, 9}, {}, m, line);
        QCOMPARE(static_cast<int>(line.points.size()), 2);
        QCOMPARE(line.dataBegin, line.dataEnd); // no sample to mark
        // The same Polyline is filled again: a call must clear what the last one left, also when
        // nothing falls in the view.
        DecimatePolyline({5, 6}, {1, 2}, {}, m, line);
        QVERIFY(line.points.empty());
    }

    // Pieces of the line as "x:y" pixels, a bar between pieces.
    void decimation_breaksTheLineWhereRecordingStopped_data()
    {
        QTest::addColumn<std::vector<double>>("x");
        QTest::addColumn<std::vector<double>>("y");
        QTest::addColumn<std::vector<double>>("breaks");
        QTest::addColumn<double>("viewMin");
        QTest::addColumn<double>("viewMax");
        QTest::addColumn<QString>("pieces");
        const std::vector<double> x{0, 10, 20, 30, 40};
        // A constant value puts every point on row 50, so the rows below differ only in x and in
        // where the pieces part.
        const std::vector<double> flat(5, 5);
        QTest::newRow("no break") << x << flat << std::vector<double>{} << 0.0 << 40.0
                                  << "0:50 100:50 200:50 300:50 400:50";
        QTest::newRow("between two samples") << x << flat << std::vector<double>{15} << 0.0 << 40.0
                                             << "0:50 100:50 | 200:50 300:50 400:50";
        QTest::newRow("on a sample: it begins the new piece") << x << flat << std::vector<double>{20} << 0.0 << 40.0
                                                              << "0:50 100:50 | 200:50 300:50 400:50";
        QTest::newRow("a lone sample between two breaks") << x << flat << std::vector<double>{15, 25} << 0.0 << 40.0
                                                          << "0:50 100:50 | 200:50 | 300:50 400:50";
        // The break at 7 lies between the samples at 0 and 10, so no line may enter from the left.
        // The first point is the sample at 10: (10 - 5) / 30 * 400 = 67. On the right the line
        // still runs to 400.
        QTest::newRow("before the view: no line in from the left edge")
            << x << flat << std::vector<double>{7} << 5.0 << 35.0 << "67:50 200:50 333:50 400:50";
        QTest::newRow("after the view: no line out to the right edge")
            << x << flat << std::vector<double>{33} << 5.0 << 35.0 << "0:50 67:50 200:50 333:50";
        // The samples map to 100.1, 100.2, 100.6 and 100.8 and the break to 100.4. Reducing them
        // together would join the two pieces, so each piece keeps its own lowest and highest
        // point, rounded to pixel 100 or 101.
        QTest::newRow("inside one pixel column") << std::vector<double>{10.01, 10.02, 10.06, 10.08}
                                                 << std::vector<double>{0, 5, 0, 5} << std::vector<double>{10.04}
                                                 << 0.0 << 40.0 << "100:100 100:50 | 101:100 101:50";
    }
    void decimation_breaksTheLineWhereRecordingStopped()
    {
        QFETCH(std::vector<double>, x);
        QFETCH(std::vector<double>, y);
        QFETCH(std::vector<double>, breaks);
        QFETCH(double, viewMin);
        QFETCH(double, viewMax);
        QFETCH(QString, pieces);
        const PlotMapping m{{viewMin, viewMax}, {0, 10}, QRectF(0, 0, 400, 100)};
        Polyline line;
        DecimatePolyline(x, y, breaks, m, line);
        QStringList drawn;
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            // The first piece begins at point 0 and needs no bar in front of it, hence i > 0.
            if (i > 0 && std::find(line.pieceStarts.begin(), line.pieceStarts.end(), int(i)) != line.pieceStarts.end())
                drawn << QStringLiteral("|");
            drawn << QStringLiteral("%1:%2").arg(line.points[i].x()).arg(line.points[i].y());
        }
        QCOMPARE(drawn.join(QLatin1Char(' ')), pieces);
        // A line without a break is still one piece, so pieceStarts has an entry and code that
        // walks the pieces needs no special case.
        QCOMPARE(line.pieceStarts.front(), 0);
    }

    // The spans that replace a polyline draw the same line: its pixels, but for a pixel
    // here and there where the painter's fixed-point steps round a slope apart, and never
    // one that the painter's line has no pixel beside.
    void spansOfPolyline_drawThePolylinesPixels_data()
    {
        QTest::addColumn<std::vector<double>>("x");
        QTest::addColumn<std::vector<double>>("y");
        QTest::addColumn<std::vector<double>>("breaks");
        std::vector<double> x;
        std::vector<double> y;
        // A fixed start and unsigned arithmetic, which wraps in a defined way, give the same noise
        // in every run.
        quint32 noise = 12345;
        for (int i = 0; i < 3000; ++i) { // about seven samples a pixel column, jumping about
            noise = noise * 1103515245u + 12345u;
            x.push_back(i);
            // The noise adds a whole number from -10 to 10 to a slow wave, so neighbouring samples
            // within a column differ by many pixels.
            y.push_back(50 + 40 * std::sin(i / 300.0) + (noise >> 16) % 21 - 10.0);
        }
        QTest::newRow("noisy, many samples a column") << x << y << std::vector<double>{};
        // A break on a sample begins a new piece with it, so the sample at 1000 stands alone
        // between the breaks at 1000 and 1001.
        QTest::newRow("broken twice, a lone sample between")
            << x << y << std::vector<double>{1000, 1001, 2000};
        // By the mapping, -1e9 lies some 1.4 billion pixels below the plot, where slope arithmetic
        // in 32 bits would overflow.
        QTest::newRow("sparse, steep, far off the plot")
            << std::vector<double>{0, 100, 101, 2000, 2999} << std::vector<double>{0, 100, -1e9, 150, 20}
            << std::vector<double>{};
        QTest::newRow("flat, and gently sloping") << std::vector<double>{0, 500, 1000, 2800}
                                                   << std::vector<double>{20, 20, 25, 60} << std::vector<double>{};
    }
    void spansOfPolyline_drawThePolylinesPixels()
    {
        QFETCH(std::vector<double>, x);
        QFETCH(std::vector<double>, y);
        QFETCH(std::vector<double>, breaks);
        const PlotMapping m{{-100, 2900}, {-20, 120}, QRectF(0, 0, 400, 200)}; // both ends run off the view
        Polyline line;
        DecimatePolyline(x, y, breaks, m, line);
        QImage byPolyline(400, 200, QImage::Format_ARGB32_Premultiplied);
        byPolyline.fill(Qt::white);
        // Copied after the fill, so both images start out white and differ only in what is drawn
        // later.
        QImage bySpans = byPolyline;
        {
            // The painter is confined to a block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&byPolyline);
            // Width 0 is Qt's pen of one pixel at any scale, the width that the spans have to
            // match.
            painter.setPen(QPen(Qt::black, 0));
            for (std::size_t piece = 0; piece < line.pieceStarts.size(); ++piece) {
                const int begin = line.pieceStarts[piece];
                const int end = piece + 1 < line.pieceStarts.size() ? line.pieceStarts[piece + 1]
                                                                    : static_cast<int>(line.points.size());
                // A polyline of one point draws nothing, so a lone sample is drawn as a point.
                if (end - begin == 1)
                    painter.drawPoint(line.points[begin]);
                else
                    painter.drawPolyline(line.points.data() + begin, end - begin);
            }
        }
        std::vector<ColumnSpan> spans;
        SpansOfPolyline(line, bySpans.rect(), spans);
        QVERIFY(spans.size() <= 3 * 400); // a column's run and at most two joins through it
        FillSpans(bySpans, spans, {}, qRgb(0, 0, 0));

        const int black = spreadOf(byPolyline, Qt::black).count;
        // Makes sure there is a line to compare: two blank images would agree perfectly.
        QVERIFY(black > 100);
        int apart = 0; // drawn by one alone, with no pixel of the other beside it
        int differ = 0;
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 400; ++px) {
                if (bySpans.pixel(px, py) == byPolyline.pixel(px, py))
                    continue;
                ++differ;
                // Takes the image that has no line at this pixel, and looks there for a line pixel
                // among the eight neighbours. The centre is looked at too, but is known to be
                // white. valid() keeps the search inside the image.
                const QImage& other = bySpans.pixel(px, py) == qRgb(0, 0, 0) ? byPolyline : bySpans;
                bool beside = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        beside = beside || (other.valid(px + dx, py + dy) && other.pixel(px + dx, py + dy) == qRgb(0, 0, 0));
                apart += !beside;
            }
        QCOMPARE(apart, 0);
        // Fewer than one pixel in fifty may differ: for a line of 1000 pixels, at most 19.
        QVERIFY2(differ * 50 < black, qPrintable(QStringLiteral("%1 of %2").arg(differ).arg(black)));
    }
};

// The object has no parent, so the caller owns it and has to delete it.
QObject* newChartTest() { return new ChartTest; }

#include "ChartTest.moc"
