#include "GoldenImages.h"
#include "GraphValues.h"
#include "Graphs.h"

#include <QTest>
#include <limits>

namespace {

using Draw = void (*)(QPainter&);
using Setup = void (*)();

constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();
constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();

// Factory settings and a unit at work: flows asked for, temperatures, time and filters.
void factory()
{
    setFactoryValues();
    setValues({{271, 5500}, {272, 5200}, {273, 3500}, {274, 0}, {256, -5}, {336, 310}, {366, 485}, {368, 0},
               {365, 150}, {364, 80}});
}

// Setpoints within 2000, the heating flag, a working week, the filter flags at one Pa a pixel.
void flagged()
{
    factory();
    setValues({{1, 0}, {2, 800}, {3, 1500}, {4, 2000}, {5, 500}, {6, 1000}, {7, 1500}, {8, 1900}, {271, 1500},
               {272, 2000}, {350, 1}, {256, 215}, {336, 253}, {366, 1320}, {368, 4}, {164, 300}, {365, 320},
               {364, 95}, {273, 6500}, {274, 1000}, {370, 1}, {371, 1}});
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
    setValues({{351, 1}, {256, 320}, {336, 160}});
}

// Values beyond the axes as a controller can send them, and beyond anything it
// sends, as a controls file can hold them.
void extreme()
{
    factory();
    setValues({{1, 0}, {2, 4001}, {3, -300}, {4, 3999}, {5, Max32}, {6, Min32}, {7, 0}, {8, 1}, {271, 9000},
               {272, -32768},
               {67, 300}, {77, 900}, {68, -250}, {78, 50}, {69, -250}, {79, 820}, {70, 450}, {80, -40}, {71, 90},
               {81, 32767}, {72, Min32}, {82, Max32}, {65, 1000}, {256, 500}, {336, -120}, {350, 1},
               {366, 1439}, {368, 9},
               {136, 6000}, {137, 2000}, {138, 1000}, {139, -50}, {140, 250}, {164, 600}, {365, 32767},
               {273, 8000}, {146, Min32}, {147, Max32}, {148, Max32}, {149, Min32}, {364, -32768}, {274, Max32},
               {370, 1}});
    setClock(1, 0, 1, 7);
    setClock(2, 2000, 1, 2);
    setClock(3, -100, 4, 4);
    setClock(4, Max32, 2, 1);
    setClock(5, 700, -1, 3);
    setClock(6, 1439, 10, 5);
}

} // namespace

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
        for (const auto& drawing : drawings)
            for (const auto& values : valueSets) {
                const QString golden = QStringLiteral("%1-%2.png").arg(drawing.name, values.name);
                QTest::newRow(qPrintable(golden)) << golden << drawing.draw << values.setup;
            }
        QTest::newRow("heatline-both-flags.png")
            << QStringLiteral("heatline-both-flags.png") << Draw(DrawHeatingLineGraph) << Setup(heatingAndCooling);
    }
    void drawing_matchesItsGoldenPicture()
    {
        QFETCH(QString, golden);
        QFETCH(Draw, draw);
        QFETCH(Setup, setup);
        setup();
        const QString difference = differenceFromGolden(drawGraph(draw), QFINDTESTDATA("fixtures"), golden);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void drawing_readsValuesOnly()
    {
        flagged();
        int32_t before[ParamIdCount];
        std::copy(std::begin(ParamValues), std::end(ParamValues), before);
        for (Draw draw : {DrawAirflowGraph, DrawHeatingLineGraph, DrawSpeedClockGraph, DrawSetpointClockGraph,
                          DrawFilterGraph})
            drawGraph(draw);
        QVERIFY(std::equal(std::begin(ParamValues), std::end(ParamValues), before));
    }
};

#include "GoldenGraphsTest.moc"

QObject* newGoldenGraphsTest() { return new GoldenGraphsTest; }
