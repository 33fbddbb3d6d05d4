#pragma once
#include "Frames.h"

#include <QDateTime>
#include <QList>
#include <random>

// A small live model of the unit behind the controller: it holds the control block as
// written, runs its clock, moves the airflows towards the setpoints of the current speed,
// warms and cools the air through the heat recovery and the heat line, and raises the
// frost, fire and filter flags. Values are raw, in the controller's units as the parameter
// table gives them: tenths of a degree, m3/h, tenths or hundredths of a percent.
class ControllerModel {
public:
    // Warm: a unit that has been running, its fans at the current speed's setpoints and its
    // dampers open. Cold: a unit just switched on, its fans ramping up from standstill.
    enum class Start { Warm, Cold };
    explicit ControllerModel(const QDateTime& hostNow, Start start = Start::Warm);

    const FrameValues& controls() const { return m_controls; }
    const FrameValues& process() const { return m_process; }
    int32_t control(int id) const { return m_controls[id]; }
    int32_t processValue(int id) const { return m_process[id - ProcessIdBase]; }

    // A ControlsWrite: every value is taken as it arrived.
    void writeControls(const FrameValues& values);
    // A ControlsWrite2: each entry not carrying UnchangedMarker sets a process-block
    // setting. Returns the ids set; entries of ids that are no setting are ignored.
    QList<int> writeProcessSettings(const uint8_t* frame, QList<int>* ignored = nullptr);

    // Runs the unit for `seconds` up to the host's time `hostNow`.
    void advance(double seconds, const QDateTime& hostNow);

    static constexpr int ProcessIdBase = 256;

private:
    int32_t& c(int id) { return m_controls[id]; }
    int32_t& p(int id) { return m_process[id - ProcessIdBase]; }
    QDateTime unitNow() const;

    void updateClock();
    int currentSpeed();
    void updateInputs();
    void updateAirflow(int speed, double seconds);
    double filterPressure(double flow, int flowSet2, int pressureSet2) const;
    void updateTemperatures(double seconds);
    double requiredSupply(double outdoor);
    void updateServiceActions(double seconds);
    double noise(double amplitude);

    FrameValues m_controls{};
    FrameValues m_process{};
    QDateTime m_hostNow;
    qint64 m_clockOffsetMs = 0; // how far the unit's clock is ahead of the host's wall clock
    double m_elapsed = 0;     // seconds since power-on
    double m_supplyFlow = 0;
    double m_exhaustFlow = 0;
    double m_supplyTemp = 150;
    double m_sdBusy = 0;      // seconds left of a save or restore
    std::minstd_rand m_random{1};
};
