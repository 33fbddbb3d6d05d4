#include "ControllerModel.h"

#include "ParamTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Digital inputs 1..9: function setting, forcing (menu 30) and reading.
constexpr int InputFunctionIds[9] = {20, 21, 22, 23, 24, 48, 49, 50, 51};
constexpr int InputForceIds[9] = {418, 419, 420, 421, 422, 423, 424, 433, 434};
constexpr int InputReadingIds[9] = {337, 338, 339, 340, 341, 342, 343, 344, 345};
constexpr int FireContactFunction = 20; // "Fire Contact (normal closed)"
constexpr int ForcedOpen = 1, ForcedClosed = 2;

constexpr double OutdoorMean = 60, OutdoorSwing = 60, OutdoorPeriod = 900; // 0.0..12.0 °C in 15 min
constexpr double RoomAboveComfort = 10, RoomSwing = 5, RoomPeriod = 1200;
constexpr double HeaterSpan = 200; // tenths of a degree added by a fully open heating valve
constexpr double CoolerSpan = 150;
constexpr double SupplyTempLag = 20; // seconds
constexpr double WheelEfficiency = 0.8, ExchangerEfficiency = 0.75;
constexpr double SdActionSeconds = 3;

constexpr int SdReady = 6, SdWriting = 7, SdReading = 12;
constexpr int ActionYes = 1, ActionBusy = 2, ActionDone = 3;

const QDate DayZero(2012, 1, 1);

bool normallyClosed(int function)
{
    return function == 5 || function == 7 || function == 9 || function == 11 || function == 18
        || function == FireContactFunction;
}

// DayList: 1 every day, 2 Monday to Friday, 3 weekend, 4..10 Monday..Sunday.
bool dayMatches(int day, int weekday)
{
    switch (day) {
    case 1: return true;
    case 2: return weekday <= 5;
    case 3: return weekday >= 6;
    default: return day >= 4 && day <= 10 && weekday == day - 3;
    }
}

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
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x; });
    if (x <= points.front().x)
        return points.front().y;
    for (size_t i = 1; i < points.size(); ++i)
        if (x <= points[i].x) {
            const Point a = points[i - 1], b = points[i];
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }
    return points.back().y;
}

int32_t raw(double value) { return static_cast<int32_t>(std::lround(std::clamp(value, -32768.0, 32767.0))); }

double wave(double t, double period) { return std::sin(2 * std::numbers::pi * t / period); }

} // namespace

ControllerModel::ControllerModel(const QDateTime& hostNow)
    : m_hostNow(hostNow)
{
    for (int i = 0; ParamTable[i].menu != -1; ++i) {
        const ParamRow& row = ParamTable[i];
        if (row.id < ValuesPerBlock)
            m_controls[row.id] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(row.defaultValue)));
    }
    c(83) = 5; // a failure history to look at and to reset: E05, E12, E03
    c(84) = 12;
    c(85) = 3;
    p(280) = 304; // software 3.04
    p(452) = 112; // I/O board 1.12
    p(380) = SdReady;
    advance(0, hostNow);
}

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
        const QDateTime now = unitNow();
        if (id == 366) // the time of day is set: the unit's clock jumps
            m_clockOffsetMs += now.msecsTo(QDateTime(now.date(), QTime(0, 0).addSecs(60 * std::clamp(value, 0, 1439))));
        else if (id == 367)
            m_clockOffsetMs += now.msecsTo(QDateTime(DayZero.addDays(std::max(value, 0)), now.time()));
        p(id) = value;
        set.append(id);
    }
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
    p(381) = 12345 + static_cast<int32_t>(m_elapsed / 3600); // power-on hours
}

void ControllerModel::updateClock()
{
    const QDateTime now = unitNow();
    p(366) = now.time().hour() * 60 + now.time().minute();
    p(367) = static_cast<int32_t>(DayZero.daysTo(now.date()));
    p(368) = now.date().dayOfWeek() - 1; // 0 is Monday
}

// Forced speed first, else the last switching point of the time clock today, else 2.
int ControllerModel::currentSpeed()
{
    const int minutes = p(366);
    const int weekday = unitNow().date().dayOfWeek();
    int clockSpeed = 0, switchedAt = -1;
    for (int i = 0; i < 6; ++i) {
        const int time = c(117 + i), day = c(123 + i), speed = c(129 + i);
        if (dayMatches(day, weekday) && time <= minutes && time > switchedAt) {
            switchedAt = time;
            clockSpeed = speed;
        }
    }
    p(369) = clockSpeed;
    const int forced = p(425);
    if (forced >= 1 && forced <= 4)
        return forced;
    if (switchedAt < 0 || clockSpeed == 5) // 5 selects the second setpoint: speed 2 here
        return 2;
    return clockSpeed;
}

void ControllerModel::updateInputs()
{
    bool fire = false;
    for (int i = 0; i < 9; ++i) {
        const int function = c(InputFunctionIds[i]);
        const int force = p(InputForceIds[i]);
        const bool closed = force == ForcedOpen ? false : force == ForcedClosed ? true : normallyClosed(function);
        p(InputReadingIds[i]) = closed ? 1 : 0;
        fire = fire || (function == FireContactFunction && !closed);
    }
    p(347) = fire ? 1 : 0;
}

void ControllerModel::updateAirflow(int speed, double seconds)
{
    const double maxSupply = c(18) > 0 ? c(18) : 20000;
    const double maxExhaust = c(19) > 0 ? c(19) : 20000;
    const int forcedPercent = p(426);
    double supply = 0, exhaust = 0;
    if (p(347) != 0) {
        supply = maxSupply * c(109) / 100;
        exhaust = maxExhaust * c(110) / 100;
    } else if (forcedPercent > 0) {
        supply = maxSupply * forcedPercent / 100;
        exhaust = maxExhaust * forcedPercent / 100;
    } else if (speed >= 1 && speed <= 4) {
        supply = std::min<double>(c(speed), maxSupply);     // "Supply air 1..4"
        exhaust = std::min<double>(c(4 + speed), maxExhaust); // "Exhaust air 1..4"
    }
    p(271) = raw(supply);
    p(272) = raw(exhaust);
    p(275) = p(347) != 0 ? 100 : forcedPercent > 0 ? forcedPercent : 25 * speed;

    // The fans follow within their I-time.
    m_supplyFlow += (supply - m_supplyFlow) * std::min(1.0, seconds / std::max(1, c(14)));
    m_exhaustFlow += (exhaust - m_exhaustFlow) * std::min(1.0, seconds / std::max(1, c(15)));
    const double supplyNow = std::max(0.0, m_supplyFlow * (1 + noise(0.003)));
    const double exhaustNow = std::max(0.0, m_exhaustFlow * (1 + noise(0.003)));
    p(273) = raw(supplyNow);
    p(274) = raw(exhaustNow);
    p(300) = raw(std::clamp(1000 * supplyNow / maxSupply, 0.0, 1000.0));
    p(301) = raw(std::clamp(1000 * exhaustNow / maxExhaust, 0.0, 1000.0));
    p(363) = c(16) > 0 ? raw(std::pow(supplyNow / c(16), 2)) : 0; // nozzle: flow = k * sqrt(Pa)
    p(362) = c(17) > 0 ? raw(std::pow(exhaustNow / c(17), 2)) : 0;
    p(294) = supplyNow > 50 ? 1 : 0; // dampers open while the fans run
    p(295) = exhaustNow > 50 ? 1 : 0;

    const double supplyFilter = filterPressure(supplyNow, c(138), c(139));
    const double exhaustFilter = filterPressure(exhaustNow, c(148), c(149));
    p(365) = raw(supplyFilter);
    p(364) = raw(exhaustFilter);
    auto allowed = [this](double flow, int f1, int p1, int f2, int p2) {
        return f2 > f1 ? p1 + double(p2 - p1) * (flow - f1) / (f2 - f1) : double(p2);
    };
    p(371) = supplyFilter > std::min<double>(c(164), allowed(supplyNow, c(136), c(137), c(138), c(139))) ? 1 : 0;
    p(370) = exhaustFilter > std::min<double>(c(164), allowed(exhaustNow, c(146), c(147), c(148), c(149))) ? 1 : 0;
}

// A filter that clogs slowly: from 60 % of the pressure allowed at the second reference
// flow, 30 % more every hour of running.
double ControllerModel::filterPressure(double flow, int flowSet2, int pressureSet2) const
{
    if (flowSet2 <= 0)
        return 0;
    const double load = std::min(1.2, 0.6 + 0.3 * m_elapsed / 3600);
    return load * pressureSet2 * std::pow(flow / flowSet2, 2);
}

void ControllerModel::updateTemperatures(double seconds)
{
    const double outdoor = OutdoorMean + OutdoorSwing * wave(m_elapsed, OutdoorPeriod) + noise(2);
    const double room = c(43) + RoomAboveComfort + RoomSwing * wave(m_elapsed, RoomPeriod) + noise(1);
    const double wanted = requiredSupply(outdoor);
    const bool coolingMode = outdoor >= c(70); // above "TC(low) outdoortemp"
    const bool recover = !coolingMode && outdoor < room;

    double efficiency = 0;
    if (c(105) == 0) { // heat wheel unit
        const int wheel = recover ? (outdoor < room - 100 ? c(10) : c(9)) : 0;
        p(276) = 100 * wheel;
        p(296) = 0;
        efficiency = WheelEfficiency * wheel / 100;
    } else { // plate exchanger with bypass
        p(276) = 0;
        p(296) = recover ? 0 : 10000;
        efficiency = recover ? ExchangerEfficiency : 0;
    }
    const double recovered = outdoor + efficiency * (room - outdoor);
    const double heating = std::clamp((wanted - recovered) * 1000 / std::max(1, c(73)), 0.0, 1000.0);
    const double cooling = coolingMode ? std::clamp((recovered - wanted) * 1000 / std::max(1, c(75)), 0.0, 1000.0) : 0;
    const double target = recovered + heating * HeaterSpan / 1000 - cooling * CoolerSpan / 1000;
    m_supplyTemp += (target - m_supplyTemp) * std::min(1.0, seconds / SupplyTempLag);

    p(256) = raw(outdoor);
    p(257) = raw(m_supplyTemp);
    p(258) = raw(room);
    p(259) = raw(room - efficiency * (room - outdoor));
    p(260) = raw(m_supplyTemp - 5);
    p(261) = raw(room - 30);
    p(323) = raw(outdoor + 15);
    p(316) = raw(1000 * efficiency);
    p(336) = raw(wanted);
    p(297) = raw(heating);
    p(298) = raw(cooling);
    p(350) = heating > 0 ? 1 : 0;
    p(351) = cooling > 0 ? 1 : 0;
    p(293) = outdoor < c(46) ? 1 : 0; // below "Frost setpoint T1"
    p(355) = p(293) != 0 && c(105) != 0 ? 1 : 0;
}

// The supply temperature asked for: on the outdoor heat line (heating below the first
// cooling point, cooling above it) or the comfort temperature, within the supply limits.
double ControllerModel::requiredSupply(double outdoor)
{
    double wanted = c(43);
    if (c(66) == 1) {
        if (outdoor >= c(70))
            wanted = interpolate({{{double(c(70)), double(c(80))}, {double(c(71)), double(c(81))},
                                   {double(c(72)), double(c(82))}}}, outdoor);
        else
            wanted = interpolate({{{double(c(67)), double(c(77))}, {double(c(68)), double(c(78))},
                                   {double(c(69)), double(c(79))}}}, outdoor);
    }
    return std::clamp(wanted, double(std::min(c(47), c(65))), double(std::max(c(47), c(65))));
}

// Commands set through ControlsWrite2 run and report back through their own values.
void ControllerModel::updateServiceActions(double seconds)
{
    for (int id : {431, 432}) {
        if (p(id) == ActionYes) {
            p(id) = ActionBusy;
            p(380) = id == 431 ? SdWriting : SdReading;
            m_sdBusy = SdActionSeconds;
        }
    }
    if (m_sdBusy > 0 && (m_sdBusy -= seconds) <= 0) {
        for (int id : {431, 432})
            if (p(id) == ActionBusy)
                p(id) = ActionDone;
        p(380) = SdReady;
    }
    if (p(352) != 0) { // "Reset failure list"
        for (int id = 83; id <= 88; ++id)
            c(id) = 0;
        p(352) = 0;
    }
    p(451) = 0; // "Reset Actual Failure": no failure is active in this unit
}

double ControllerModel::noise(double amplitude)
{
    return std::uniform_real_distribution<double>(-amplitude, amplitude)(m_random);
}
