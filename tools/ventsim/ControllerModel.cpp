/*
 * Turns two blocks of raw values, settings the host writes whole and readings the model computes,
 * into a unit that moves as time passes. Time enters through advance(), whose order matters: the
 * clock comes first because the speed is chosen by time of day, then the contacts because an open
 * fire contact overrules the speed, then airflow, temperatures and service commands. Steps pass
 * results on through the process block, so they work with the rounded numbers the host can read.
 * Fan flows, supply temperature and elapsed time are kept apart as doubles, so slow approaches do
 * not stall on rounding.
 */
#include "ControllerModel.h"

#include "ParamIds.h"
#include "ParamTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace ParamId;

namespace {

constexpr int FireContactFunction = 20; // "Fire Contact (normal closed)"
// A force value other than these two leaves the contact in its rest position.
constexpr int ForcedOpen = 1, ForcedClosed = 2;

constexpr double OutdoorMean = 60, OutdoorSwing = 60, OutdoorPeriod = 900; // 0.0..12.0 °C in 15 min
// Tenths of a degree relative to the comfort temperature. The periods differ, so outdoor and room
// waves shift against each other and line up again after 3600 s.
constexpr double RoomAboveComfort = 10, RoomSwing = 5, RoomPeriod = 1200;
constexpr double HeaterSpan = 200; // tenths of a degree added by a fully open heating valve
constexpr double CoolerSpan = 150;
constexpr double SupplyTempLag = 20; // seconds
constexpr double WheelEfficiency = 0.8, ExchangerEfficiency = 0.75;
constexpr double SdActionSeconds = 3;

constexpr int SdReady = 6, SdWriting = 7, SdReading = 12;
// The host writes ActionYes; updateServiceActions moves the same value on to busy and then done.
constexpr int ActionYes = 1, ActionBusy = 2, ActionDone = 3;

// Dates are day counts from here: 1 February 2012 is 31.
const QDate DayZero(2012, 1, 1);

// Tells how a contact rests when it is not forced. The fire contact has to be in this list, or an
// untouched unit would report a fire.
bool normallyClosed(int function)
{
    return function == 5 || function == 7 || function == 9 || function == 11 || function == 18
        || function == FireContactFunction;
}

// DayList: 1 every day, 2 Monday to Friday, 3 weekend, 4..10 Monday..Sunday.
bool dayMatches(int day, int weekday)
{
    // The weekday is Qt's, 1 for Monday to 7 for Sunday, so day 4 matches 4 - 3 = 1. A day of 0 or
    // above 10 matches nothing, which disables its switching point.
    switch (day) {
    case 1: return true;
    case 2: return weekday <= 5;
    case 3: return weekday >= 6;
    default: return day >= 4 && day <= 10 && weekday == day - 3;
    }
}

// A table row whose minimum equals its maximum leaves nothing to set, so such an id counts as a
// reading. The row with menu -1 ends the table.
bool isProcessSetting(int id)
{
    for (int i = 0; ParamTable[i].menu != -1; ++i)
        if (ParamTable[i].id == id && ParamTable[i].minValue < ParamTable[i].maxValue)
            return true;
    return false;
}

struct Point { double x, y; };

// Piecewise linear through points sorted by x, level beyond the ends.
double interpolate(std::array<Point, 3> points, double x)
{
    // The points are a copy, so the setpoints may be stored in any order without being changed
    // here.
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x; });
    if (x <= points.front().x)
        return points.front().y;
    for (size_t i = 1; i < points.size(); ++i)
        if (x <= points[i].x) {
            const Point a = points[i - 1], b = points[i];
            // Between (0, 200) and (100, 180), x = 50 gives 200 - 20 * 50 / 100 = 190.
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }
    return points.back().y;
}

// Rounds to the nearest whole number and limits it to the signed 16-bit range: 40000 becomes 32767
// instead of wrapping to a negative value.
int32_t raw(double value) { return static_cast<int32_t>(std::lround(std::clamp(value, -32768.0, 32767.0))); }

double wave(double t, double period) { return std::sin(2 * std::numbers::pi * t / period); }

} // namespace

ControllerModel::ControllerModel(const QDateTime& hostNow, Start start)
    : m_hostNow(hostNow)
{
    for (int i = 0; ParamTable[i].menu != -1; ++i) {
        const ParamRow& row = ParamTable[i];
        // Only the control block takes its defaults from the table. The casts wrap them to signed
        // 16 bits, so a default of 65535 is held as -1.
        if (row.id < ValuesPerBlock)
            m_controls[row.id] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(row.defaultValue)));
    }
    c(FailureHistory[0]) = 5; // a failure history to look at and to reset: E05, E12, E03
    c(FailureHistory[1]) = 12;
    c(FailureHistory[2]) = 3;
    p(SoftwareVersion) = 304; // software 3.04
    p(IoBoardVersion) = 112; // I/O board 1.12
    p(SdCardStatus) = SdReady;
    // Needed before the warm start below, which copies the requested airflows this call works out.
    advance(0, hostNow);
    if (start == Start::Warm) { // the fans have reached the setpoints long ago
        m_supplyFlow = p(RequestSupplyAir);
        m_exhaustFlow = p(RequestExhaustAir);
        // Zero seconds move nothing; this call recomputes readings, dampers and filter pressures
        // from the flows just set.
        advance(0, hostNow);
    }
}

// Replaces the whole block without a range check, the failure history included. Readings follow at
// the next advance().
void ControllerModel::writeControls(const FrameValues& values) { m_controls = values; }

QList<int> ControllerModel::writeProcessSettings(const uint8_t* frame, QList<int>* ignored)
{
    QList<int> set;
    for (int k = 0; k < ValuesPerBlock; ++k) {
        if (CarriesUnchangedMarker(frame, k))
            continue;
        const int id = ProcessIdBase + k;
        if (!isProcessSetting(id)) {
            if (ignored)
                ignored->append(id);
            continue;
        }
        const int32_t value = FrameValue(frame, k);
        // Read again for each entry, because setting the time or the date shifts the clock. A
        // frame that carries both thus keeps the first while setting the second.
        const QDateTime now = unitNow();
        if (id == RealTime) // the time of day is set: the unit's clock jumps
            m_clockOffsetMs += now.msecsTo(QDateTime(now.date(), QTime(0, 0).addSecs(60 * std::clamp(value, 0, 1439)), Qt::UTC));
        else if (id == RealDate)
            m_clockOffsetMs += now.msecsTo(QDateTime(DayZero.addDays(std::max(value, 0)), now.time(), Qt::UTC));
        p(id) = value;
        set.append(id);
    }
    // Replaces the raw time and date stored above by what the clock really shows: a time of 1500
    // is limited to 1439, so it reads back as 23:59.
    updateClock();
    return set;
}

void ControllerModel::advance(double seconds, const QDateTime& hostNow)
{
    m_hostNow = hostNow;
    m_elapsed += seconds;
    updateClock();
    updateInputs();
    updateAirflow(currentSpeed(), seconds);
    updateTemperatures(seconds);
    updateServiceActions(seconds);
    // Whole hours on top of a fixed start: after two and a half hours it reads 12347.
    p(PowerOnTime) = 12345 + static_cast<int32_t>(m_elapsed / 3600); // power-on hours
}

// The unit's clock knows no daylight saving: it runs on the host's wall clock as read now,
// plus the offset set through ControlsWrite2. Kept as a UTC time, so that every time of day
// can be set, also one that the host's zone skips in spring.
QDateTime ControllerModel::unitNow() const
{
    return QDateTime(m_hostNow.date(), m_hostNow.time(), Qt::UTC).addMSecs(m_clockOffsetMs);
}

void ControllerModel::updateClock()
{
    const QDateTime now = unitNow();
    // Minutes since midnight, 450 for 07:30, the scale on which currentSpeed compares the
    // switching times.
    p(RealTime) = now.time().hour() * 60 + now.time().minute();
    p(RealDate) = static_cast<int32_t>(DayZero.daysTo(now.date()));
    p(DayOfWeek) = now.date().dayOfWeek() - 1; // 0 is Monday
}

// Forced speed first, else the last switching point of the time clock today, else 2.
int ControllerModel::currentSpeed()
{
    const int minutes = p(RealTime);
    const int weekday = unitNow().date().dayOfWeek();
    // Starting at -1 lets a switching point at midnight, time 0, take effect.
    int clockSpeed = 0, switchedAt = -1;
    for (int i = 0; i < 6; ++i) {
        const int time = c(SelectClockTimes[i]), day = c(SelectClockDays[i]), speed = c(SelectClockSpeeds[i]);
        // The slots need not be sorted. With 390 at speed 3 and 1020 at speed 1, minute 720 gives
        // speed 3; of two slots with the same time the earlier one wins.
        if (dayMatches(day, weekday) && time <= minutes && time > switchedAt) {
            switchedAt = time;
            clockSpeed = speed;
        }
    }
    // Reported even while a forced speed overrules it; 0 means no point has been reached today.
    p(ClockVentSpeed) = clockSpeed;
    const int forced = p(ForceVentilation);
    if (forced >= 1 && forced <= 4)
        return forced;
    if (switchedAt < 0 || clockSpeed == 5) // 5 selects the second setpoint: speed 2 here
        return 2;
    // Passed on as set; updateAirflow asks for no air at a speed outside 1 to 4.
    return clockSpeed;
}

void ControllerModel::updateInputs()
{
    bool fire = false;
    for (int i = 0; i < 9; ++i) {
        const int function = c(InputFunctions[i]);
        const int force = p(InputForces[i]);
        const bool closed = force == ForcedOpen ? false : force == ForcedClosed ? true : normallyClosed(function);
        p(InputReadings[i]) = closed ? 1 : 0;
        // A fire contact alarms by opening, so forcing such an input open is how a fire is
        // simulated. One open contact among the nine is enough.
        fire = fire || (function == FireContactFunction && !closed);
    }
    p(FireAlarm) = fire ? 1 : 0;
}

void ControllerModel::updateAirflow(int speed, double seconds)
{
    const double maxSupply = c(MaximumSupplyAir) > 0 ? c(MaximumSupplyAir) : 20000;
    const double maxExhaust = c(MaximumExhaustAir) > 0 ? c(MaximumExhaustAir) : 20000;
    const int forcedPercent = p(ForceSpeedVentilation);
    double supply = 0, exhaust = 0;
    // Fire comes before a forced percentage, and that before the speed. Only the speed's setpoints
    // are absolute flows and need capping at the maximum; the other two are percentages of it.
    if (p(FireAlarm) != 0) {
        supply = maxSupply * c(FireSupplyAir) / 100;
        exhaust = maxExhaust * c(FireExhaustAir) / 100;
    } else if (forcedPercent > 0) {
        supply = maxSupply * forcedPercent / 100;
        exhaust = maxExhaust * forcedPercent / 100;
    } else if (speed >= 1 && speed <= 4) {
        supply = std::min<double>(c(SupplyAirSetpoints[speed - 1]), maxSupply);
        exhaust = std::min<double>(c(ExhaustAirSetpoints[speed - 1]), maxExhaust);
    }
    p(RequestSupplyAir) = raw(supply);
    p(RequestExhaustAir) = raw(exhaust);
    p(RequestVentilation) = p(FireAlarm) != 0 ? 100 : forcedPercent > 0 ? forcedPercent : 25 * speed;

    // The fans follow within their I-time.
    m_supplyFlow += (supply - m_supplyFlow) * std::min(1.0, seconds / std::max(1, c(SupplyITime)));
    // With an I-time of 30, a step of 3 s closes a tenth of the gap. The cap at 1 makes a long
    // step land on the setpoint instead of overshooting it, and the lower bound of 1 avoids
    // dividing by zero.
    m_exhaustFlow += (exhaust - m_exhaustFlow) * std::min(1.0, seconds / std::max(1, c(ExhaustITime)));
    // Noise goes on the reading only, not back into the flow, so it cannot build up from step to
    // step.
    const double supplyNow = std::max(0.0, m_supplyFlow * (1 + noise(0.003)));
    const double exhaustNow = std::max(0.0, m_exhaustFlow * (1 + noise(0.003)));
    p(ActualSupplyAir) = raw(supplyNow);
    p(ActualExhaustAir) = raw(exhaustNow);
    // Tenths of a percent of the maximum: 5000 out of 20000 m3/h gives 250.
    p(SupplyFanControl) = raw(std::clamp(1000 * supplyNow / maxSupply, 0.0, 1000.0));
    p(ExhaustFanControl) = raw(std::clamp(1000 * exhaustNow / maxExhaust, 0.0, 1000.0));
    // nozzle: flow = k * sqrt(Pa)
    p(SupplyNozzlePressure) = c(SupplyNozzleK) > 0 ? raw(std::pow(supplyNow / c(SupplyNozzleK), 2)) : 0;
    p(ExhaustNozzlePressure) = c(ExhaustNozzleK) > 0 ? raw(std::pow(exhaustNow / c(ExhaustNozzleK), 2)) : 0;
    p(SupplyDamperOpen) = supplyNow > 50 ? 1 : 0; // dampers open while the fans run
    p(ExhaustDamperOpen) = exhaustNow > 50 ? 1 : 0;

    const double supplyFilter = filterPressure(supplyNow, c(SupplyFilterFlow2), c(SupplyFilterPressure2));
    const double exhaustFilter = filterPressure(exhaustNow, c(ExhaustFilterFlow2), c(ExhaustFilterPressure2));
    p(SupplyFilterPressure) = raw(supplyFilter);
    p(ExhaustFilterPressure) = raw(exhaustFilter);
    // The pressure limit on the line through two reference points: from 50 at 2000 m3/h to 150 at
    // 4000, a flow of 3000 allows 100. If the second flow is not above the first, the second
    // pressure applies at every flow.
    auto allowed = [this](double flow, int f1, int p1, int f2, int p2) {
        return f2 > f1 ? p1 + double(p2 - p1) * (flow - f1) / (f2 - f1) : double(p2);
    };
    const double supplyAllowed = allowed(supplyNow, c(SupplyFilterFlow1), c(SupplyFilterPressure1),
                                         c(SupplyFilterFlow2), c(SupplyFilterPressure2));
    const double exhaustAllowed = allowed(exhaustNow, c(ExhaustFilterFlow1), c(ExhaustFilterPressure1),
                                          c(ExhaustFilterFlow2), c(ExhaustFilterPressure2));
    p(SupplyFilterAlarm) = supplyFilter > std::min<double>(c(MaxFilterPressure), supplyAllowed) ? 1 : 0;
    p(ExhaustFilterAlarm) = exhaustFilter > std::min<double>(c(MaxFilterPressure), exhaustAllowed) ? 1 : 0;
}

// A filter that clogs slowly: from 60 % of the pressure allowed at the second reference
// flow, 30 % more every hour of running.
double ControllerModel::filterPressure(double flow, int flowSet2, int pressureSet2) const
{
    if (flowSet2 <= 0)
        return 0;
    // At the second reference flow the load passes 1.0, the pressure allowed there, after 80
    // minutes, and it stops rising at 1.2 after two hours.
    const double load = std::min(1.2, 0.6 + 0.3 * m_elapsed / 3600);
    // Pressure grows with the square of the flow: half the reference flow gives a quarter of the
    // pressure.
    return load * pressureSet2 * std::pow(flow / flowSet2, 2);
}

void ControllerModel::updateTemperatures(double seconds)
{
    const double outdoor = OutdoorMean + OutdoorSwing * wave(m_elapsed, OutdoorPeriod) + noise(2);
    const double room = c(ComfortTemperature) + RoomAboveComfort + RoomSwing * wave(m_elapsed, RoomPeriod) + noise(1);
    const double wanted = requiredSupply(outdoor);
    const bool coolingMode = outdoor >= c(CoolLowOutdoor); // above "TC(low) outdoortemp"
    // Heat is recovered only while it helps: with cooling wanted, or outdoor air no colder than
    // the room, the wheel stands still or the bypass opens.
    const bool recover = !coolingMode && outdoor < room;

    double efficiency = 0;
    if (c(HeatExchanger) == 0) { // heat wheel unit
        // The wheel turns at its maximum speed once it is more than 10.0 degrees colder outside
        // than in the room, otherwise at its minimum.
        const int wheel = recover ? (outdoor < room - 100 ? c(MaximumWheelSpeed) : c(MinimumWheelSpeed)) : 0;
        p(ActualWheelSpeed) = 100 * wheel;
        p(BypassControl) = 0;
        efficiency = WheelEfficiency * wheel / 100;
    } else { // plate exchanger with bypass
        p(ActualWheelSpeed) = 0;
        p(BypassControl) = recover ? 0 : 10000;
        efficiency = recover ? ExchangerEfficiency : 0;
    }
    // With 60 outside, 220 in the room and an efficiency of 0.75, the supply air reaches 60 + 120
    // = 180 before any heating.
    const double recovered = outdoor + efficiency * (room - outdoor);
    // The valve opens in proportion to the shortfall and is full, 1000, once that equals the
    // P-zone. Heating and cooling are never both above zero, as they need opposite signs of the
    // same difference.
    const double heating = std::clamp((wanted - recovered) * 1000 / std::max(1, c(HeatingPZone)), 0.0, 1000.0);
    const double cooling =
        coolingMode ? std::clamp((recovered - wanted) * 1000 / std::max(1, c(CoolingPZone)), 0.0, 1000.0) : 0;
    const double target = recovered + heating * HeaterSpan / 1000 - cooling * CoolerSpan / 1000;
    m_supplyTemp += (target - m_supplyTemp) * std::min(1.0, seconds / SupplyTempLag);

    p(TempNtc1) = raw(outdoor);
    p(TempNtc2) = raw(m_supplyTemp);
    p(TempNtc3) = raw(room);
    // The extracted air loses what the supply air gained: in the example above, 220 - 120 = 100.
    p(TempNtc4) = raw(room - efficiency * (room - outdoor));
    p(TempNtc5) = raw(m_supplyTemp - 5);
    p(TempNtc6) = raw(room - 30);
    p(TempNtc7) = raw(outdoor + 15);
    p(HeatExchangeEfficiency) = raw(1000 * efficiency);
    p(SupplyTempRequired) = raw(wanted);
    p(HeatingValve) = raw(heating);
    p(CoolingValve) = raw(cooling);
    p(HeatingActive) = heating > 0 ? 1 : 0;
    p(CoolingActive) = cooling > 0 ? 1 : 0;
    p(FrostProtection) = outdoor < c(FrostSetpointT1) ? 1 : 0; // below "Frost setpoint T1"
    p(ExchangerFrost) = p(FrostProtection) != 0 && c(HeatExchanger) != 0 ? 1 : 0;
}

// The supply temperature asked for: on the outdoor heat line (heating below the first
// cooling point, cooling above it) or the comfort temperature, within the supply limits.
double ControllerModel::requiredSupply(double outdoor)
{
    double wanted = c(ComfortTemperature);
    if (c(SupplyControlMode) == 1) {
        if (outdoor >= c(CoolLowOutdoor))
            wanted = interpolate({{{double(c(CoolLowOutdoor)), double(c(CoolLowSupply))},
                                   {double(c(CoolMedOutdoor)), double(c(CoolMedSupply))},
                                   {double(c(CoolHighOutdoor)), double(c(CoolHighSupply))}}},
                                 outdoor);
        else
            wanted = interpolate({{{double(c(HeatLowOutdoor)), double(c(HeatLowSupply))},
                                   {double(c(HeatMedOutdoor)), double(c(HeatMedSupply))},
                                   {double(c(HeatHighOutdoor)), double(c(HeatHighSupply))}}},
                                 outdoor);
    }
    // The two limits may be set the wrong way round; std::clamp requires the lower one first.
    const double lowest = std::min(c(MinSupplyTemp), c(MaxSupplyTemp));
    const double highest = std::max(c(MinSupplyTemp), c(MaxSupplyTemp));
    return std::clamp(wanted, lowest, highest);
}

// Commands set through ControlsWrite2 run and report back through their own values.
void ControllerModel::updateServiceActions(double seconds)
{
    for (int id : {SaveParametersToSd, RestoreParametersFromSd}) {
        if (p(id) == ActionYes) {
            p(id) = ActionBusy;
            p(SdCardStatus) = id == SaveParametersToSd ? SdWriting : SdReading;
            m_sdBusy = SdActionSeconds;
        }
    }
    // The countdown also runs in the call that starts it, so a single step of 3 s or more goes
    // from request to done at once. Save and restore share the timer and finish together.
    if (m_sdBusy > 0 && (m_sdBusy -= seconds) <= 0) {
        for (int id : {SaveParametersToSd, RestoreParametersFromSd})
            if (p(id) == ActionBusy)
                p(id) = ActionDone;
        p(SdCardStatus) = SdReady;
    }
    if (p(ResetFailureList) != 0) { // "Reset failure list"
        for (int id : FailureHistory)
            c(id) = 0;
        // Cleared once carried out, or the history would be emptied on every advance().
        p(ResetFailureList) = 0;
    }
    p(ResetActualFailure) = 0; // "Reset Actual Failure": no failure is active in this unit
}

double ControllerModel::noise(double amplitude)
{
    // The generator starts from a fixed seed, so the same sequence of calls repeats the same
    // noise.
    return std::uniform_real_distribution<double>(-amplitude, amplitude)(m_random);
}
