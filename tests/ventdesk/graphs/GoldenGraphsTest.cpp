/*
 * Draws each of five graphs from chosen parameter values and checks the result: against stored
 * golden pictures, for texts that cover each other, for parameter values changed by drawing, and
 * for measured values that show when they should not. Setup functions fill the shared ParamValues
 * store and build on one another, each starting from factory(), directly or through flagged(). A
 * test therefore runs its setup first and draws afterwards. The data functions cross drawings with
 * setups to make the rows, while the last two tests loop over the five drawings themselves.
 */
#include "GoldenImages.h"
#include "GraphValues.h"
#include "Graphs.h"
#include "ParamIds.h"

#include <QTest>
#include <array>
#include <limits>

namespace {

using namespace ParamId;

using Draw = void (*)(QPainter&, const GraphValues&, std::vector<QRect>*);
using Setup = void (*)();

// The ends of the 32-bit range, for extreme(): arithmetic on them that isn't widened first
// overflows.
constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();
constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();

// Factory settings and a unit at work: flows asked for, temperatures, time and filters.
void factory()
{
    // Goes first, so that the list below overrides the factory values and not the other way round.
    setFactoryValues();
    // RealTime counts minutes since midnight: 485 is 8:05.
    setValues({{RequestSupplyAir, 5500}, {RequestExhaustAir, 5200}, {ActualSupplyAir, 3500}, {ActualExhaustAir, 0},
               {TempNtc1, -5}, {SupplyTempRequired, 310}, {RealTime, 485}, {DayOfWeek, 0},
               {SupplyFilterPressure, 150}, {ExhaustFilterPressure, 80}});
}

// Setpoints within 2000, the heating flag, a working week, the filter flags at one Pa a pixel.
void flagged()
{
    factory();
    // The alarm flags are set here by hand and do not follow from the pressures: supply at 320 is
    // above the maximum of 300, exhaust at 95 is well below it, and both flags are 1.
    setValues({{SupplyAirSetpoints[0], 0}, {SupplyAirSetpoints[1], 800}, {SupplyAirSetpoints[2], 1500},
               {SupplyAirSetpoints[3], 2000}, {ExhaustAirSetpoints[0], 500}, {ExhaustAirSetpoints[1], 1000},
               {ExhaustAirSetpoints[2], 1500}, {ExhaustAirSetpoints[3], 1900}, {RequestSupplyAir, 1500},
               {RequestExhaustAir, 2000}, {HeatingActive, 1}, {TempNtc1, 215}, {SupplyTempRequired, 253},
               {RealTime, 1320}, {DayOfWeek, 4}, {MaxFilterPressure, 300}, {SupplyFilterPressure, 320},
               {ExhaustFilterPressure, 95}, {ActualSupplyAir, 6500}, {ActualExhaustAir, 1000},
               {ExhaustFilterAlarm, 1}, {SupplyFilterAlarm, 1}});
    // The arguments are the clock's number, the minute of the day (7 * 60 = 420), a code for the
    // days, and the speed.
    setClock(1, 420, 2, 3);  // Monday to Friday 7:00 speed 3
    setClock(2, 1320, 1, 1); // every day 22:00 speed 1
    setClock(3, 540, 3, 2);  // weekend 9:00 speed 2
    setClock(4, 720, 6, 4);  // Wednesday 12:00 speed 4
    setClock(5, 960, 8, 5);  // Friday 16:00 the second setpoint
    setClock(6, 720, 6, 0);  // Wednesday 12:00 too, the later clock: off
}

// Both heating and cooling flags: blue wins.
void heatingAndCooling()
{
    flagged();
    // HeatingActive is still 1 from flagged(), so setting CoolingActive alone puts both flags on.
    setValues({{CoolingActive, 1}, {TempNtc1, 320}, {SupplyTempRequired, 160}});
}

// Values beyond the axes as a controller can send them, and beyond anything it
// sends, as a controls file can hold them.
void extreme()
{
    factory();
    // Some of these trouble arithmetic rather than axes. HeatMedOutdoor and HeatHighOutdoor are
    // both -250, so a slope between them would divide by zero. The supply filter's flows run
    // backwards, from 6000 to 1000. The exhaust filter's flows lie 4294967295 apart, which does
    // not fit in 32 bits.
    setValues({{SupplyAirSetpoints[0], 0}, {SupplyAirSetpoints[1], 4001}, {SupplyAirSetpoints[2], -300},
               {SupplyAirSetpoints[3], 3999}, {ExhaustAirSetpoints[0], Max32}, {ExhaustAirSetpoints[1], Min32},
               {ExhaustAirSetpoints[2], 0}, {ExhaustAirSetpoints[3], 1}, {RequestSupplyAir, 9000},
               {RequestExhaustAir, -32768}, {HeatLowOutdoor, 300}, {HeatLowSupply, 900}, {HeatMedOutdoor, -250},
               {HeatMedSupply, 50}, {HeatHighOutdoor, -250}, {HeatHighSupply, 820}, {CoolLowOutdoor, 450},
               {CoolLowSupply, -40}, {CoolMedOutdoor, 90}, {CoolMedSupply, 32767}, {CoolHighOutdoor, Min32},
               {CoolHighSupply, Max32}, {MaxSupplyTemp, 1000}, {TempNtc1, 500}, {SupplyTempRequired, -120},
               {HeatingActive, 1}, {RealTime, 1439}, {DayOfWeek, 9}, {SupplyFilterFlow1, 6000},
               {SupplyFilterPressure1, 2000}, {SupplyFilterFlow2, 1000}, {SupplyFilterPressure2, -50},
               {FilterHysteresis, 250}, {MaxFilterPressure, 600}, {SupplyFilterPressure, 32767},
               {ActualSupplyAir, 8000}, {ExhaustFilterFlow1, Min32}, {ExhaustFilterPressure1, Max32},
               {ExhaustFilterFlow2, Max32}, {ExhaustFilterPressure2, Min32}, {ExhaustFilterPressure, -32768},
               {ActualExhaustAir, Max32}, {ExhaustFilterAlarm, 1}});
    // A day's minutes run from 0 to 1439, so clocks 1 and 6 sit on its first and last minute,
    // while 2000, -100 and Max32 fall outside it. Clock 6 also coincides with RealTime.
    setClock(1, 0, 1, 7);
    setClock(2, 2000, 1, 2);
    setClock(3, -100, 4, 4);
    setClock(4, Max32, 2, 1);
    setClock(5, 700, -1, 3);
    setClock(6, 1439, 10, 5);
}

// Texts that met before: two cooling points 5 degrees apart, the outdoor temperature now on
// a heating point and beside an axis text, supply points 1 degree apart, a flow asked for
// on an axis text, the flow now beside "Flow", the time now on an hour's text.
void crowded()
{
    flagged();
    // The crowding comes from equal or neighbouring numbers: TempNtc1 equals HeatMedOutdoor at
    // 110, and SupplyTempRequired equals HeatLowSupply at 200, between cooling points at 190 and
    // 210. Changing one of them can quietly undo the case.
    setValues({{CoolLowOutdoor, 220}, {CoolMedOutdoor, 225}, {HeatMedOutdoor, 110}, {TempNtc1, 110},
               {HeatLowSupply, 200}, {CoolLowSupply, 210}, {CoolMedSupply, 190}, {SupplyTempRequired, 200},
               {RequestSupplyAir, 800}, {RequestExhaustAir, 1600}, {ActualSupplyAir, 5500}, {SupplyFilterFlow1, 1000},
               {SupplyFilterFlow2, 6000}, {RealTime, 480}, {DayOfWeek, 6}});
}

} // namespace

// Lets the function pointers travel as test table columns through addColumn and QFETCH. The macro
// has to stand at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Draw)
Q_DECLARE_METATYPE(Setup)

class GoldenGraphsTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useFixedButtonFace(); }

    void drawing_matchesItsGoldenPicture_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<Setup>("setup");
        const struct {
            const char* name;
            Draw draw;
        } drawings[] = {{"airflow", DrawAirflowGraph},
                        {"heatline", DrawHeatingLineGraph},
                        {"speedclock", DrawSpeedClockGraph},
                        {"setpointclock", DrawSetpointClockGraph},
                        {"filter", DrawFilterGraph}};
        const struct {
            const char* name;
            Setup setup;
        } valueSets[] = {{"factory", factory}, {"flagged", flagged}, {"extreme", extreme}};
        // Five drawings times three setups give 15 rows, each named after its picture file, such
        // as airflow-factory.png.
        for (const auto& drawing : drawings)
            for (const auto& values : valueSets) {
                const QString golden = QStringLiteral("%1-%2.png").arg(drawing.name, values.name);
                QTest::newRow(qPrintable(golden)) << golden << drawing.draw << values.setup;
            }
        // The casts matter: a bare function name would be streamed as a function type, not as the
        // pointer type the column holds.
        QTest::newRow("heatline-both-flags.png")
            << QStringLiteral("heatline-both-flags.png") << Draw(DrawHeatingLineGraph) << Setup(heatingAndCooling);
    }
    void drawing_matchesItsGoldenPicture()
    {
        QFETCH(QString, golden);
        QFETCH(Draw, draw);
        QFETCH(Setup, setup);
#ifdef Q_OS_WIN
        // Skips just this comparison; the other tests need no stored picture and still run on
        // Windows.
        QSKIP("The golden pictures hold the glyphs as FreeType draws them on Linux; Windows draws text its own way");
#endif
        // Has to precede drawGraph, which would otherwise draw the values the previous row left in
        // the store.
        setup();
        const QString difference =
            differenceFromGolden(drawGraph(draw), QStringLiteral(VENTROVA_TEST_SOURCE_DIR "/graphs/fixtures"), golden);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // No text of a graph covers another, whatever the values put where.
    void texts_standClearOfEachOther_data()
    {
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<Setup>("setup");
        const std::pair<const char*, Draw> drawings[] = {{"airflow", DrawAirflowGraph},
                                                         {"heatline", DrawHeatingLineGraph},
                                                         {"speedclock", DrawSpeedClockGraph},
                                                         {"setpointclock", DrawSetpointClockGraph},
                                                         {"filter", DrawFilterGraph}};
        // All five setups are used for every drawing here, 25 rows, since this check needs no
        // golden picture for a new combination.
        const std::pair<const char*, Setup> valueSets[] = {
            {"factory", factory}, {"flagged", flagged}, {"extreme", extreme}, {"both flags", heatingAndCooling}, {"crowded", crowded}};
        for (const auto& [drawing, draw] : drawings)
            for (const auto& [name, setup] : valueSets)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(drawing), QLatin1String(name)))) << draw << setup;
    }
    void texts_standClearOfEachOther()
    {
        QFETCH(Draw, draw);
        QFETCH(Setup, setup);
        setup();
        std::vector<QRect> texts;
        drawGraph(draw, StoreGraphValues(), &texts);
        const QRect picture(0, 0, GraphWidth, GraphHeight);
        // A text wholly outside the picture can't be seen to cover anything. One that is partly
        // inside stays in the check.
        std::erase_if(texts, [&picture](const QRect& box) { return !box.intersects(picture); });
        // Without this, a drawing that reported no texts would pass, as the loops below would have
        // nothing to compare.
        QVERIFY(texts.size() > 5);
        // Starting j at i + 1 takes each pair once and never a text with itself. Boxes that merely
        // touch pass: one 10 wide at x 0 ends at pixel 9, clear of one starting at 10.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                QVERIFY2(!texts[i].intersects(texts[j]),
                         qPrintable(QStringLiteral("text %1 at %2,%3 %4x%5 covers text %6 at %7,%8 %9x%10")
                                        .arg(i).arg(texts[i].x()).arg(texts[i].y()).arg(texts[i].width()).arg(texts[i].height())
                                        .arg(j).arg(texts[j].x()).arg(texts[j].y()).arg(texts[j].width()).arg(texts[j].height())));
    }

    void drawing_readsValuesOnly()
    {
        flagged();
        // A copy of the whole store, settings and process values alike, compared once after all
        // five drawings; a failure does not tell which of them wrote.
        int32_t before[ParamIdCount];
        std::copy(std::begin(ParamValues), std::end(ParamValues), before);
        for (Draw draw : {DrawAirflowGraph, DrawHeatingLineGraph, DrawSpeedClockGraph, DrawSetpointClockGraph,
                          DrawFilterGraph})
            drawGraph(draw);
        QVERIFY(std::equal(std::begin(ParamValues), std::end(ParamValues), before));
    }

    // A report draws a control block with nothing measured: no process-block value may
    // reach its picture, whatever the store holds, and the settings still draw.
    void drawing_withoutMeasuredValues_showsTheSettingsAlone()
    {
        flagged();
        std::array<int32_t, ParamIdCount> block{};
        // Copies just the settings, the first ValuesPerBlock values; the process values after them
        // stay 0.
        std::copy(ParamValues, ParamValues + ValuesPerBlock, block.begin());
        std::array<int32_t, ParamIdCount> otherProcess = block;
        // Same settings, but 1234 for every process value, so any of them that reaches a picture
        // makes it differ from the one drawn with zeros.
        std::fill(otherProcess.begin() + ValuesPerBlock, otherProcess.end(), 1234);
        const GraphValues settingsOnly{block, false};
        for (Draw draw : {DrawAirflowGraph, DrawHeatingLineGraph, DrawSpeedClockGraph, DrawSetpointClockGraph,
                          DrawFilterGraph}) {
            const QImage drawn = drawGraph(draw, settingsOnly);
            QCOMPARE(drawGraph(draw, GraphValues{otherProcess, false}), drawn);
            QVERIFY(drawGraph(draw, GraphValues{block, true}) != drawn); // the measured parts are left out
            // A fresh copy for each drawing, with a change for every graph to show: the airflow
            // setpoint drops from 2000 to 1000, for example. Were nothing drawn at all without
            // measured values, the comparison above would still hold, but this one would fail.
            std::array<int32_t, ParamIdCount> otherSettings = block;
            otherSettings[SupplyAirSetpoints[3]] = 1000;
            otherSettings[HeatMedSupply] = 500;
            otherSettings[SelectClockSpeeds[0]] = 5; // the second setpoint, which both clock graphs show
            otherSettings[SupplyFilterPressure1] = 200;
            QVERIFY(drawGraph(draw, GraphValues{otherSettings, false}) != drawn);
        }
    }
};

#include "GoldenGraphsTest.moc"

// The object has no parent, so deleting it is up to whoever calls this.
QObject* newGoldenGraphsTest() { return new GoldenGraphsTest; }
