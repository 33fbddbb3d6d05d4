#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// A control value of a controls file that lies outside the limits of its page row.
struct LimitBreach {
    int32_t tableRow; // the editable page row whose minValue..maxValue the value leaves
    int32_t value;
};

// The values among `controls` (ids 0..199) that an editable page row shows and that lie
// outside that row's minValue..maxValue, in page order. Values that no page row shows,
// or only a read-only one, have no limits to keep. With `counted`, only the ids it accepts.
std::vector<LimitBreach> ValuesOutsideLimits(const int32_t* controls, const std::function<bool(int)>& counted = {});

inline const QString LoadAllTheSame = QStringLiteral("Load the file all the same?");

// How many lie outside their limits, the first few as "M04.01 Supply Air P-zone: 0 m3/h,
// limits 1000 m3/h to 100000 m3/h", and then `proceed`: whether to take them all the same.
QString LimitsQuestion(const std::vector<LimitBreach>& breaches, const QString& proceed);

// Whether values with these breaches are to be taken: true at once when there are none,
// else the "Warning" question of LimitsQuestion answered OK. Cancel is its default button,
// as the question exists to stop a mistake.
bool TakeOutsideLimits(QWidget* parent, const std::vector<LimitBreach>& breaches, const QString& proceed);
