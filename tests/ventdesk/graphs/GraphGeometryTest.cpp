/*
 * Checks the arithmetic behind the graphs: scales, axis positions, label placement, texts and the
 * speed that the clocks give at a minute of the week. Most tests take their numbers from the
 * matching _data function and compare exact results, so a change in rounding or clamping shows at
 * once. The clock speed test goes through the settings store instead: it writes the clocks there
 * and reads them back with StoreGraphValues, so it has to reset whatever the store held before.
 */
#include "GraphGeometry.h"
#include "GraphValues.h"
#include "Graphs.h"

#include <QTest>
#include <limits>
#include <vector>

namespace {

constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();
constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();

// One clock as a data row gives it: from `minute` of the day, on the days that dayCode selects,
// the speed is speedCode.
struct Clock {
    int32_t minute;
    int32_t dayCode;
    int32_t speedCode;
};

// Day 0 is Monday and day 6 Sunday: Saturday 10:00 is 5 * 1440 + 600 = 7800.
int minuteOfWeek(int day, int hour, int minute) { return day * MinutesPerDay + hour * 60 + minute; }

} // namespace

Q_DECLARE_METATYPE(std::vector<Clock>)
Q_DECLARE_METATYPE(std::vector<GraphLabel>)

class GraphGeometryTest final : public QObject {
    Q_OBJECT
private slots:
    // The top of the scale is the largest setpoint rounded up to a multiple of 2000, and at least
    // 2000. The axis is 400 pixels high, so 4001 gives 6000 and 6000 / 400 = 15 a pixel.
    void airflowScale_data()
    {
        QTest::addColumn<QList<int>>("setpoints");
        QTest::addColumn<qint64>("full");
        QTest::addColumn<qint64>("perPixel");
        QTest::newRow("all at most 2000") << QList<int>{100, 2000, 0, 1500} << qint64(2000) << qint64(5);
        QTest::newRow("largest 4001") << QList<int>{4001, 0, 0, 0} << qint64(6000) << qint64(15);
        QTest::newRow("largest exactly 4000") << QList<int>{0, 0, 0, 4000} << qint64(4000) << qint64(10);
        QTest::newRow("factory 5000..8000") << QList<int>{5000, 6000, 7000, 8000} << qint64(8000) << qint64(20);
        QTest::newRow("all negative") << QList<int>{-5, -9, -1, Min32} << qint64(2000) << qint64(5);
        // Rounding up passes the largest 32-bit number, 2147483647, so the scale needs 64 bits.
        QTest::newRow("largest 32-bit") << QList<int>{Max32, 0, 0, 0} << qint64(2147484000) << qint64(5368710);
    }
    void airflowScale()
    {
        QFETCH(QList<int>, setpoints);
        QFETCH(qint64, full);
        QFETCH(qint64, perPixel);
        const AirflowScale scale = AirflowScaleOf({setpoints[0], setpoints[1], setpoints[2], setpoints[3]});
        QCOMPARE(scale.full, full);
        QCOMPARE(scale.perPixel, perPixel);
        QCOMPARE(AirflowY(0, scale), 420);     // a setpoint of 0 lies on the axis
        QCOMPARE(AirflowY(full, scale), 20);   // the top of the scale at the top of the axis
    }

    // A label is its box and the step it may move by; an empty step fixes it. Labels are placed in
    // order, and a later one gives way to those before it.
    void placeLabels_data()
    {
        using Labels = std::vector<GraphLabel>;
        QTest::addColumn<Labels>("labels");
        QTest::addColumn<QList<QRect>>("placed");
        const QRect a(10, 10, 20, 10);
        QTest::newRow("apart: both stay") << Labels{{a, {}, 0}, {a.translated(0, 10), {0, 1}, 50}}
                                          << QList<QRect>{a, a.translated(0, 10)};
        // The second box starts at y = 12 and the first covers 10 to 19. Down it is free after 8
        // steps, at 20; up only after 12, at 0.
        QTest::newRow("on the first: the nearest free step, forward on a tie")
            << Labels{{a, {}, 0}, {a.translated(0, 2), {0, 1}, 50}} << QList<QRect>{a, a.translated(0, 10)};
        // The third box starts at y = 14, with 10 to 29 taken by the first two. Up is free after
        // 14 steps, at 0, down after 16, at 30, so it goes up.
        QTest::newRow("nearer above: up") << Labels{{a, {}, 0}, {a.translated(0, 2), {0, 1}, 50}, {a.translated(0, 4), {0, 1}, 50}}
                                           << QList<QRect>{a, a.translated(0, 10), a.translated(0, -10)};
        // The first box fills rows 85 to 94, the last of the area. Below it there is no room, so
        // the second goes from 88 up to 75.
        QTest::newRow("beyond the area: the other way") << Labels{{a.translated(0, 75), {}, 0}, {a.translated(0, 78), {0, 1}, 50}}
                                                        << QList<QRect>{a.translated(0, 75), a.translated(0, 65)};
        // No other label is in the way here: leaving the area is reason enough to move, from x =
        // -10 to 0.
        QTest::newRow("partly outside: moved inside") << Labels{{a.translated(-20, 0), {1, 0}, 50}} << QList<QRect>{a.translated(-10, 0)};
        QTest::newRow("fixed: stays where it covers") << Labels{{a, {}, 0}, {a.translated(5, 5), {}, 0}} << QList<QRect>{a, a.translated(5, 5)};
    }
    void placeLabels()
    {
        QFETCH(std::vector<GraphLabel>, labels);
        QFETCH(QList<QRect>, placed);
        const std::vector<QRect> result = PlaceLabels(labels, QRect(0, 0, 100, 95));
        QCOMPARE(QList<QRect>(result.begin(), result.end()), placed);
    }

    // The supply temperature where the line through H2 and H3 meets the left end of the axis, at
    // -20.0 outdoors. All numbers are tenths of a degree, and the result is held to at most 800.
    void heatingLineLeftEnd_data()
    {
        QTest::addColumn<qint64>("outdoor2");
        QTest::addColumn<qint64>("supply2");
        QTest::addColumn<qint64>("outdoor3");
        QTest::addColumn<qint64>("supply3");
        QTest::addColumn<qint64>("leftEnd");
        // From H2 to H3 the supply rises 50 over 100 tenths to the left; another 200 tenths to the
        // left add 100 to 300, which gives 400.
        QTest::newRow("factory: 40.0 at -20.0") << qint64(100) << qint64(250) << qint64(0) << qint64(300) << qint64(400);
        QTest::newRow("steep: 80.0 at the top") << qint64(100) << qint64(250) << qint64(90) << qint64(800) << qint64(800);
        // The line is only extended when it rises to the left. When it falls, stands upright or
        // has H3 to the right of H2, the supply of H2 is taken, still under the limit of 800.
        QTest::newRow("falling: level with H2") << qint64(100) << qint64(250) << qint64(0) << qint64(200) << qint64(250);
        QTest::newRow("same outdoor: level with H2") << qint64(100) << qint64(250) << qint64(100) << qint64(300)
                                                     << qint64(250);
        QTest::newRow("same outdoor, H2 above 80.0") << qint64(100) << qint64(900) << qint64(100) << qint64(0)
                                                     << qint64(800);
        QTest::newRow("H3 right of H2") << qint64(0) << qint64(300) << qint64(100) << qint64(400) << qint64(300);
        // 250 + 10 * 100 / 3 is 583.33, cut to 583.
        QTest::newRow("truncated toward zero") << qint64(-100) << qint64(250) << qint64(-103) << qint64(260)
                                               << qint64(583);
        // The slope is exactly -1, so the result is Min32 + Max32 + 200 = 199. The product on the
        // way, (2^32 - 1) * (2^31 + 199), is larger than 2^63, and rounding it in floating point
        // could miss the last digit.
        QTest::newRow("product beyond 64 bits, exact") << qint64(Max32) << qint64(Min32) << qint64(Min32)
                                                       << qint64(Max32) << qint64(199);
        QTest::newRow("32-bit extremes, far above") << qint64(Max32) << qint64(Min32) << qint64(Max32 - 1)
                                                    << qint64(Max32) << qint64(800);
        // This line falls to the left, so H2 counts, and its supply of Max32 is cut to 800.
        QTest::newRow("32-bit extremes, far below") << qint64(Max32) << qint64(Max32) << qint64(Max32 - 1)
                                                    << qint64(Min32) << qint64(800);
    }
    void heatingLineLeftEnd()
    {
        QFETCH(qint64, outdoor2);
        QFETCH(qint64, supply2);
        QFETCH(qint64, outdoor3);
        QFETCH(qint64, supply3);
        QFETCH(qint64, leftEnd);
        QCOMPARE(HeatingLineLeftEnd(outdoor2, supply2, outdoor3, supply3), leftEnd);
    }

    // The heating line graph's axes lie inside the picture, warmer to the right and up, with
    // 0.0 degrees supply on the baseline that the airflow graph shares.
    void heatAxes_lieInsideThePicture_inOrder()
    {
        QCOMPARE(HeatSupplyY(0), GraphBaselineY);
        for (int64_t outdoor = HeatOutdoorLowest; outdoor <= HeatOutdoorHighest; outdoor += 10) {
            const int64_t x = HeatOutdoorX(outdoor);
            QVERIFY2(x > 0 && x < GraphWidth, qPrintable(QString::number(outdoor)));
            // Even a tenth of a degree moves x at these points, so different outdoor temperatures
            // do not fall together.
            QVERIFY(x > HeatOutdoorX(outdoor - 1));
        }
        for (int64_t supply = 0; supply <= HeatSupplyHighest; supply += 10) {
            const int64_t y = HeatSupplyY(supply);
            QVERIFY2(y > 0 && y < GraphHeight, qPrintable(QString::number(supply)));
            // Compared two tenths apart, because neighbouring tenths can share a pixel row: five
            // tenths make only 2 pixels.
            QVERIFY(y < HeatSupplyY(supply - 2));
        }
        const GraphPoint corner = HeatPoint(HeatOutdoorLowest, HeatSupplyHighest);
        QCOMPARE(corner.x, HeatOutdoorX(HeatOutdoorLowest));
        QCOMPARE(corner.y, HeatSupplyY(HeatSupplyHighest));
        QCOMPARE(HeatSupplyY(-5), GraphBaselineY + 2); // toward zero: -0.5 degrees is 2 pixels below
    }

    void temperatureText_data()
    {
        QTest::addColumn<qint64>("tenths");
        QTest::addColumn<QString>("text");
        // The whole part of -5 / 10 is 0, which has no sign, so the minus has to come from the
        // number itself.
        QTest::newRow("-0.5") << qint64(-5) << QStringLiteral("-0.5\u00B0C");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0.0\u00B0C");
        QTest::newRow("21.5") << qint64(215) << QStringLiteral("21.5\u00B0C");
        QTest::newRow("-20.0") << qint64(-200) << QStringLiteral("-20.0\u00B0C");
        // The magnitude of Min32 does not fit in 32 bits, so a 32-bit negation would overflow
        // here.
        QTest::newRow("smallest 32-bit") << qint64(Min32) << QStringLiteral("-214748364.8\u00B0C");
    }
    void temperatureText()
    {
        QFETCH(qint64, tenths);
        QFETCH(QString, text);
        QCOMPARE(TemperatureText(tenths), text);
    }

    // The clock that switched last at or before the minute sets the speed, looking back past
    // Monday 0:00 into the week before. Of the day codes, 1 is every day, 2 Monday to Friday, 3
    // the weekend, 4 Monday, 9 Saturday and 10 Sunday; 0 and 11 select no day.
    void clockSpeedAt_data()
    {
        QTest::addColumn<std::vector<Clock>>("clocks");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("speed");
        const std::vector<Clock> weekdays{{420, 2, 3}, {1320, 1, 1}};
        QTest::newRow("no clock applies") << std::vector<Clock>{} << minuteOfWeek(2, 12, 0) << 0;
        QTest::newRow("day code 0 never") << std::vector<Clock>{{480, 0, 3}} << minuteOfWeek(2, 12, 0) << 0;
        QTest::newRow("day code 11 never") << std::vector<Clock>{{480, 11, 3}} << minuteOfWeek(2, 12, 0) << 0;
        // Today's 8:00 is still to come, so the switch of Sunday 8:00 holds.
        QTest::newRow("every day 8:00, Monday 0:00") << std::vector<Clock>{{480, 1, 3}} << 0 << 3;
        QTest::newRow("every day 8:00, Sunday 23:59") << std::vector<Clock>{{480, 1, 3}} << MinutesPerWeek - 1 << 3;
        // The 7:00 clock does not run on Saturday, so Friday 22:00 is the last switch. It holds
        // over the weekend until Monday 7:00.
        QTest::newRow("Saturday 10:00") << weekdays << minuteOfWeek(5, 10, 0) << 1;
        QTest::newRow("Monday 06:59") << weekdays << minuteOfWeek(0, 6, 59) << 1;
        QTest::newRow("Monday 07:00") << weekdays << minuteOfWeek(0, 7, 0) << 3;
        QTest::newRow("Friday 21:59") << weekdays << minuteOfWeek(4, 21, 59) << 3;
        QTest::newRow("Friday 22:00") << weekdays << minuteOfWeek(4, 22, 0) << 1;
        // When two clocks switch at the same minute, the one with the higher number wins, whatever
        // its speed; the next row swaps the speeds to show it.
        QTest::newRow("equal times, clock 2 counts")
            << std::vector<Clock>{{480, 1, 2}, {480, 1, 4}} << minuteOfWeek(1, 9, 0) << 4;
        QTest::newRow("equal times, reversed") << std::vector<Clock>{{480, 1, 4}, {480, 1, 2}} << minuteOfWeek(1, 9, 0)
                                               << 2;
        QTest::newRow("code 5, second setpoint") << std::vector<Clock>{{0, 1, 5}} << minuteOfWeek(3, 3, 0) << 5;
        QTest::newRow("code above 5 is 5") << std::vector<Clock>{{0, 1, 9}} << minuteOfWeek(3, 3, 0) << 5;
        QTest::newRow("code below 0 is 0") << std::vector<Clock>{{0, 1, -3}} << minuteOfWeek(3, 3, 0) << 0;
        QTest::newRow("Sunday only, Monday morning") << std::vector<Clock>{{720, 10, 2}} << minuteOfWeek(0, 10, 0) << 2;
        // At 11:59 the Sunday clock's last switch is almost a week old, so Saturday 10:00 is the
        // later one and gives 4.
        QTest::newRow("Sunday only, before it, a week old")
            << std::vector<Clock>{{720, 10, 2}, {600, 9, 4}} << minuteOfWeek(6, 11, 59) << 4;
        QTest::newRow("Monday and Saturday, Saturday 7:59")
            << std::vector<Clock>{{480, 4, 1}, {480, 9, 3}} << minuteOfWeek(5, 7, 59) << 1;
        QTest::newRow("Monday and Saturday, Monday 7:59")
            << std::vector<Clock>{{480, 4, 1}, {480, 9, 3}} << minuteOfWeek(0, 7, 59) << 3;
        // Saturday 23:00 is later than Friday 5:00, the last switch of the weekday clock, so code
        // 3 has to include Saturday.
        QTest::newRow("weekend, Sunday from Saturday")
            << std::vector<Clock>{{1380, 3, 2}, {300, 2, 1}} << minuteOfWeek(6, 5, 0) << 2;
    }
    void clockSpeedAt()
    {
        QFETCH(std::vector<Clock>, clocks);
        QFETCH(int, minute);
        QFETCH(int, speed);
        setFactoryValues();
        // Day code 0 switches a clock off. Without this, clocks that a row does not set would take
        // part in its result.
        for (int j = 1; j <= 6; ++j)
            setClock(j, 0, 0, 0);
        // Clocks are numbered from 1 in the store but from 0 in the row, and a row may hold at
        // most the six cleared above.
        for (size_t j = 0; j < clocks.size(); ++j)
            setClock(int(j) + 1, clocks[j].minute, clocks[j].dayCode, clocks[j].speedCode);
        QCOMPARE(ClockSpeedAt(StoreGraphValues(), minute), speed);
    }

    // The seven rows lie inside the picture in weekday order, and the tallest bar (four
    // levels of 10 pixels) of a row stays clear of the ticks (4 pixels) of the row above.
    void clockRows_lieInsideThePicture_apart()
    {
        constexpr int64_t TallestBar = 40, TickDepth = 4;
        // The first and last rows are enough for the edges of the picture, since the loop below
        // shows that each baseline lies under the one before.
        QVERIFY(ClockRowBaseline(0) - TallestBar > 0);
        QVERIFY(ClockRowBaseline(6) + TickDepth < GraphHeight);
        for (int64_t day = 1; day < 7; ++day)
            QVERIFY2(ClockRowBaseline(day) - TallestBar > ClockRowBaseline(day - 1) + TickDepth,
                     qPrintable(QString::number(day)));
    }

    // Three minutes a pixel column in minute order, as the bars are painted, and the whole
    // day, its time texts included, inside the picture.
    void clockMinutes_fillOneColumnEveryThreeMinutes()
    {
        QVERIFY(ClockTimeTextX(0) >= 0);
        QVERIFY(ClockMinuteX(MinutesPerDay) < GraphWidth);
        // In the last round minute + 3 is the end of the day, so its column is checked too: 1440
        // minutes fill 480 columns without a gap.
        for (int64_t minute = 0; minute < MinutesPerDay; minute += 3) {
            const int64_t x = ClockMinuteX(minute);
            QCOMPARE(ClockMinuteX(minute + 1), x);
            QCOMPARE(ClockMinuteX(minute + 2), x);
            QCOMPARE(ClockMinuteX(minute + 3), x + 1);
        }
    }

    void clockTimeText()
    {
        // 485 is 8 * 60 + 5: the hour has no leading zero, the minutes have two digits.
        QCOMPARE(ClockTimeText(485), QStringLiteral("8:05"));
        QCOMPARE(ClockTimeText(0), QStringLiteral("0:00"));
        QCOMPARE(ClockTimeText(1439), QStringLiteral("23:59"));
    }

    // The divisor is the number of Pa in a pixel. It becomes 2 as soon as one of the four
    // pressures reaches 340, so each of them can change the scale for the whole graph.
    void filterDivisor_data()
    {
        QTest::addColumn<QList<int>>("pressures"); // p1, p2, now, max
        QTest::addColumn<int>("divisor");
        QTest::newRow("factory: maximum 400") << QList<int>{70, 300, 0, 400} << 2;
        QTest::newRow("maximum 300") << QList<int>{70, 300, 0, 300} << 1;
        QTest::newRow("pressure now 340") << QList<int>{70, 300, 340, 300} << 2;
        QTest::newRow("all 339") << QList<int>{339, 339, 339, 339} << 1;
        QTest::newRow("p1 340") << QList<int>{340, 0, 0, 0} << 2;
        QTest::newRow("p2 340") << QList<int>{0, 340, 0, 0} << 2;
    }
    void filterDivisor()
    {
        QFETCH(QList<int>, pressures);
        QFETCH(int, divisor);
        QCOMPARE(FilterDivisor(pressures[0], pressures[1], pressures[2], pressures[3]), divisor);
    }

    // Pressure 0 lies at y = 400 and higher pressures above it: 300 Pa at 2 Pa a pixel gives 400 -
    // 150 = 250. Hysteresis is a percentage taken off the pressure, so 10 leaves 270 Pa, at y =
    // 265.
    void filterLevels_data()
    {
        QTest::addColumn<int>("divisor");
        QTest::addColumn<qint64>("hysteresis");
        QTest::addColumn<QList<qint64>>("expected"); // y1, y2, h1, h2, ym for p1 70, p2 300, max 400
        // For p1 the hysteresis leaves 63 Pa, at 400 - 31.5 = 368.5, which is cut to 368.
        QTest::newRow("factory") << 2 << qint64(10) << QList<qint64>{365, 250, 368, 265, 200};
        QTest::newRow("one Pa a pixel") << 1 << qint64(10) << QList<qint64>{330, 100, 337, 130, 0};
        QTest::newRow("no hysteresis") << 2 << qint64(0) << QList<qint64>{365, 250, 365, 250, 200};
        // At 100 percent no pressure is left, so both hysteresis levels fall on the zero line at
        // 400.
        QTest::newRow("whole hysteresis") << 2 << qint64(100) << QList<qint64>{365, 250, 400, 400, 200};
    }
    void filterLevels()
    {
        QFETCH(int, divisor);
        QFETCH(qint64, hysteresis);
        QFETCH(QList<qint64>, expected);
        const QList<qint64> actual{FilterPressureY(70, divisor), FilterPressureY(300, divisor),
                                   FilterHysteresisY(70, hysteresis, divisor),
                                   FilterHysteresisY(300, hysteresis, divisor), FilterPressureY(400, divisor)};
        QCOMPARE(actual, expected);
    }

    void filterHysteresis_isTheExactQuotientTruncated()
    {
        // The floating step must never land beside a whole number it should reach.
        for (int64_t pressure = -2000; pressure <= 2000; ++pressure)
            for (int64_t hysteresis = 0; hysteresis <= 100; ++hysteresis)
                for (int divisor = 1; divisor <= 2; ++divisor) {
                    // All terms stand over one denominator, so the division truncates only once:
                    // 70 Pa, 10 percent and divisor 2 give 73700 / 200 = 368. High pressures make
                    // the sum negative, and there it is cut toward zero as well.
                    const int64_t exact = (40000 * divisor - 100 * pressure + pressure * hysteresis) / (100 * divisor);
                    if (FilterHysteresisY(pressure, hysteresis, divisor) != exact)
                        QFAIL(qPrintable(QStringLiteral("p %1, hysteresis %2, D %3").arg(pressure).arg(hysteresis).arg(divisor)));
                }
    }

    // flow1 lies at x = 100 and flow2 at 300, with the flow now placed in proportion and held
    // between 50 and 320. For 0 that is 100 - 200 * 1000 / 5000 = 60.
    void filterFlowX_data()
    {
        QTest::addColumn<qint64>("flowNow");
        QTest::addColumn<qint64>("flow1");
        QTest::addColumn<qint64>("flow2");
        QTest::addColumn<qint64>("x");
        QTest::newRow("3500 midway") << qint64(3500) << qint64(1000) << qint64(6000) << qint64(200);
        QTest::newRow("0") << qint64(0) << qint64(1000) << qint64(6000) << qint64(60);
        // In proportion this would be 380, so the upper limit applies.
        QTest::newRow("8000 clamped") << qint64(8000) << qint64(1000) << qint64(6000) << qint64(320);
        QTest::newRow("far below clamped") << qint64(-100000) << qint64(1000) << qint64(6000) << qint64(50);
        // Without a rising span from flow1 to flow2 there is no proportion, and equal flows would
        // divide by zero; the middle, 200, is expected instead.
        QTest::newRow("f2 equal to f1") << qint64(8000) << qint64(1000) << qint64(1000) << qint64(200);
        QTest::newRow("f2 below f1") << qint64(0) << qint64(6000) << qint64(1000) << qint64(200);
        // The span from Min32 to Max32 does not fit in 32 bits, yet flow2 itself must still land
        // exactly on 300.
        QTest::newRow("32-bit extremes") << qint64(Max32) << qint64(Min32) << qint64(Max32) << qint64(300);
    }
    void filterFlowX()
    {
        QFETCH(qint64, flowNow);
        QFETCH(qint64, flow1);
        QFETCH(qint64, flow2);
        QFETCH(qint64, x);
        QCOMPARE(FilterFlowX(flowNow, flow1, flow2), x);
    }
};

#include "GraphGeometryTest.moc"

// Made without a parent, so the object belongs to the caller.
QObject* newGraphGeometryTest() { return new GraphGeometryTest; }
