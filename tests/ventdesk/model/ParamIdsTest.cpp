/*
 * Holds the constants of ParamId against the captions in ParamTable, so that a constant with a
 * wrong number is caught by the text of the row it leads to. The data slot lists each name with
 * its id and expected caption; the test then collects the captions the table has for that id and
 * looks for the expected one. A null caption turns the check round: the id must lie in the process
 * block and have no row.
 */
#include "ModelTests.h"

#include "ParamIds.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QTest>

namespace {

// The captions of the rows that hold `id`; a value that two pages show has two.
QList<QByteArray> captionsOf(int id)
{
    // Header rows (item 0) are left out, so a page title cannot pass for the caption of a value.
    // Menus without a page are searched too, which is how ForceVentilation on menu 30 finds its
    // caption.
    QList<QByteArray> captions;
    for (const ParamRow* row = ParamTable; row->menu != -1; ++row)
        if (row->item != 0 && row->id == id)
            captions << QByteArray(row->name);
    return captions;
}

// One row of cases for each id of a numbered run: the caption with "%1" for 1, 2, ...
template <size_t N>
void addRun(const char* name, const int (&ids)[N], const char* caption)
{
    // N is deduced from the array, so a longer run gets its extra cases without a change here. The
    // case name counts from 0 like the array, the caption from 1: k = 0 of SupplyAirSetpoints
    // gives the case "SupplyAirSetpoints[0]" with the caption "Supply air 1".
    for (size_t k = 0; k < N; ++k) {
        const QByteArray numbered = QString::fromLatin1(caption).arg(k + 1).toLatin1();
        QTest::newRow(qPrintable(QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(k))) << ids[k] << numbered;
    }
}

} // namespace

void ParamIdsTest::eachName_isTheIdOfTheRowItNames_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("caption"); // null: a process value that no row shows
    using namespace ParamId;
    // Default-constructed, so isNull() holds. A QByteArray made from "" would be empty but not
    // null, and would be looked up as a caption.
    const QByteArray noRow;
// Turns the constant's name into the case name, so a failure names the constant, while the id
// column gets its number.
#define ROW(name, caption) QTest::newRow(#name) << name << QByteArray(caption)
    addRun("SupplyAirSetpoints", SupplyAirSetpoints, "Supply air %1");
    addRun("ExhaustAirSetpoints", ExhaustAirSetpoints, "Exhaust air %1");
    ROW(MinimumWheelSpeed, "Minimum speed wheel");
    ROW(MaximumWheelSpeed, "Maximum speed wheel");
    ROW(SupplyITime, "Supply Air I-time");
    ROW(ExhaustITime, "Exhaust Air I-time");
    ROW(SupplyNozzleK, "Supply Air k-value pressure nozzle");
    ROW(ExhaustNozzleK, "Exhaust Air k-value pressure nozzle");
    ROW(MaximumSupplyAir, "Maximum Supply air");
    ROW(MaximumExhaustAir, "Maximum Exhaust air");
    addRun("InputFunctions", InputFunctions, "Input %1");
    ROW(FunctionT6, "Function T6");
    ROW(ComfortTemperature, "Comfort Temperature");
    ROW(FrostSetpointT1, "Frost setpoint T1");
    ROW(MinSupplyTemp, "Min supply temp T2");
    ROW(MaxSupplyTemp, "Max supply temp T2");
    ROW(SupplyControlMode, "Controlmode supply temp.");
    ROW(HeatLowOutdoor, "TH(low) outdoortemp");
    ROW(HeatMedOutdoor, "TH(med) outdoortemp");
    ROW(HeatHighOutdoor, "TH(hi) outdoortemp");
    ROW(CoolLowOutdoor, "TC(low) outdoortemp");
    ROW(CoolMedOutdoor, "TC(med) outdoortemp");
    // The table has two spaces after "TC(hi)". Captions are compared byte for byte, so a single
    // space would fail.
    ROW(CoolHighOutdoor, "TC(hi)  outdoortemp");
    ROW(HeatingPZone, "Heating P-Zone");
    ROW(CoolingPZone, "Cooling P-Zone");
    ROW(HeatLowSupply, "TH(low) supplytemp.");
    ROW(HeatMedSupply, "TH(med) supplytemp.");
    ROW(HeatHighSupply, "TH(hi) supplytemp.");
    ROW(CoolLowSupply, "TC(low) supplytemp.");
    ROW(CoolMedSupply, "TC(med) supplytemp.");
    ROW(CoolHighSupply, "TC(hi)  supplytemp.");
    addRun("FailureHistory", FailureHistory, "Last%1 failure");
    ROW(FlowControlMode, "Flow control mode");
    ROW(BypassPosition, "Bypass position");
    ROW(HeatExchanger, "Heat Exchanger");
    ROW(FireSupplyAir, "Fire supply air");
    ROW(FireExhaustAir, "Fire exhaust air");
    addRun("SelectClockTimes", SelectClockTimes, "Selectclock %1-Time");
    addRun("SelectClockDays", SelectClockDays, "Selectclock %1-Day");
    addRun("SelectClockSpeeds", SelectClockSpeeds, "Selectclock %1-Ventspeed");
    ROW(SupplyFilterFlow1, "Supply m3/h set1");
    ROW(SupplyFilterPressure1, "Supply max Pa set1");
    ROW(SupplyFilterFlow2, "Supply m3/h set2");
    ROW(SupplyFilterPressure2, "Supply max Pa set2");
    ROW(FilterHysteresis, "Hysterese detection");
    ROW(FunctionT7, "Function T7");
    ROW(ExhaustFilterFlow1, "Exhaust m3/h set1");
    ROW(ExhaustFilterPressure1, "Exhaust max Pa set1");
    ROW(ExhaustFilterFlow2, "Exhaust m3/h set2");
    ROW(ExhaustFilterPressure2, "Exhaust max Pa set2");
    ROW(MaxFilterPressure, "Max filter press");

    ROW(TempNtc1, "Temp NTC1 (ODA)");
    ROW(TempNtc2, "Temp NTC2 (SUP)");
    ROW(TempNtc3, "Temp NTC3 (ETA)");
    ROW(TempNtc4, "Temp NTC4 (EHA)");
    ROW(TempNtc5, "Temp NTC5");
    ROW(TempNtc6, "Temp NTC6");
    ROW(RequestSupplyAir, "Request Supply air");
    ROW(RequestExhaustAir, "Request Exhaust air");
    ROW(ActualSupplyAir, "Actual Supply air");
    ROW(ActualExhaustAir, "Actual Exhaust air");
    ROW(RequestVentilation, "Request ventilation");
    ROW(ActualWheelSpeed, "Actual heatwheel speed");
    ROW(SoftwareVersion, "Version number software");
    // A case with noRow fails as soon as any row of the table, other than a header, takes this id.
    // Give it the new row's caption then.
    ROW(FrostProtection, noRow);
    ROW(SupplyDamperOpen, noRow);
    ROW(ExhaustDamperOpen, noRow);
    ROW(BypassControl, "Bypass control");
    ROW(HeatingValve, noRow);
    ROW(CoolingValve, noRow);
    ROW(SupplyFanControl, "Control Supply fan");
    ROW(ExhaustFanControl, "Control Exhaust fan");
    ROW(HeatExchangeEfficiency, "Actual heatexchange efficiency");
    ROW(TempNtc7, "Temp NTC7");
    ROW(SupplyTempRequired, "Tsupply req.heatline");
    addRun("InputReadings", InputReadings, "Actual input %1");
    ROW(FireAlarm, noRow);
    ROW(HeatingActive, noRow);
    ROW(CoolingActive, noRow);
    ROW(ResetFailureList, "Reset failure list");
    ROW(ExchangerFrost, noRow);
    ROW(ExhaustNozzlePressure, "Press Exhaust nozzle");
    ROW(SupplyNozzlePressure, "Press Supply nozzle");
    ROW(ExhaustFilterPressure, "Press Exhaust filter");
    ROW(SupplyFilterPressure, "Press Supply filter");
    ROW(RealTime, "Real time");
    ROW(RealDate, "Real date");
    ROW(DayOfWeek, noRow);
    ROW(ClockVentSpeed, "Ventspeed selectclock");
    ROW(ExhaustFilterAlarm, noRow);
    ROW(SupplyFilterAlarm, noRow);
    ROW(SdCardStatus, "Status");
    ROW(PowerOnTime, "Poweron time");
    addRun("InputForces", InputForces, "Force digin %1");
    ROW(ForceVentilation, "Force ventilation");
    ROW(ForceSpeedVentilation, "Force speed ventilation");
    ROW(SaveParametersToSd, "Save parameters on SD card");
    ROW(RestoreParametersFromSd, "Restore parameters from SD card");
    ROW(ResetActualFailure, "Reset Actual Failure");
    ROW(IoBoardVersion, "Version number I/O board");
#undef ROW
}

void ParamIdsTest::eachName_isTheIdOfTheRowItNames()
{
    QFETCH(int, id);
    QFETCH(QByteArray, caption);
    // An id serves as an index into ParamValues, so ParamIdCount itself is already out of range.
    QVERIFY(id >= 0 && id < ParamIdCount);
    const QList<QByteArray> captions = captionsOf(id);
    if (caption.isNull()) {
        // What no page shows comes only from the controller's process block.
        QVERIFY2(id >= ProcessBlockStart, qPrintable(QStringLiteral("id %1").arg(id)));
        // value(0) gives an empty array when the list is empty, so the message can be built
        // whether or not the check holds.
        QVERIFY2(captions.isEmpty(), qPrintable(QStringLiteral("id %1 has the row \"%2\"")
                                                     .arg(id).arg(QString::fromLatin1(captions.value(0)))));
    } else {
        // One match is enough, because an id may have several rows: SupplyFilterPressure has
        // "Press Supply filter" and "Press supply filter", and only the first is listed above.
        QVERIFY2(captions.contains(caption), qPrintable(QStringLiteral("id %1: rows %2, expected \"%3\"")
                                                            .arg(id)
                                                            .arg(QString::fromLatin1(captions.join(", ")))
                                                            .arg(QString::fromLatin1(caption))));
    }
}
