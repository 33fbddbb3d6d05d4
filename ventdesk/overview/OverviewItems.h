#pragma once
#include <QString>
#include <array>
#include <cstdint>

// What the Overview window is made of: six picture panels, each with the same kinds of
// items (value labels and lamps), every item set from one parameter. Data only, plus the
// texts the items show, so that tests and the window read the same rules.

enum OverviewPanel : int { PanelWheelLeft, PanelWheelRight, PanelRecupFirst, PanelRecupSecond,
                           PanelDorvanFirst, PanelDorvanSecond };
constexpr int OverviewPanelCount = 6;

struct OverviewPanelInfo {
    const char* panelName; // object name of the panel
    const char* imageName; // object name of its picture
    int imageLeft;         // the picture lies at top 32 of its panel
    int imageWidth;
    int imageHeight;
    const char* picture;   // resource name: ":/overview/<picture>.png" (and @2x) and ".places"
    const char* description;
};
extern const std::array<OverviewPanelInfo, OverviewPanelCount> OverviewPanels;

enum OverviewRoleIndex : int {
    RoleT1, RoleT2, RoleT3, RoleT4, RoleT5, RoleT6, RoleT7,
    RoleSupplyAirflow, RoleExhaustAirflow, RoleSupplyFan, RoleExhaustFan,
    RoleHeatWheel, RoleBypass, RoleHeatingValve, RoleCoolingValve,
    RoleFrost, RoleFrostT2, RoleFire, RoleSupplyFilter, RoleExhaustFilter,
    RoleExchangerFrost, RoleExhaustDamper, RoleSupplyDamper, RoleWheelRunning,
    OverviewRoleCount
};

// How an item looks: teal value text, red alarm text (fire, and the exchanger's fixed
// "Frost"), or a green lamp.
enum class ItemLook { Value, Alarm, ExchangerFrost, Lamp };

// The text an item shows from the value of its parameter.
enum class ItemText {
    PageRowText, // as the parameter's page row shows it
    Tenths,     // value / 10 then "%": 523 -> "52%"
    Hundredths, // value / 100 then "%"
    Frost,      // "FROST" when not 0, else empty
    Fire,       // "FIRE" when not 0, else empty
    Empty,      // always empty
    Fixed,      // the item's text never changes (lamps, the exchanger's "Frost")
};

// When an item is visible.
enum class ItemShown {
    Always,
    SensorInUse, // while the sensor's function setting is 1 or 2
    NotZero,     // while the parameter named by shownBy is not 0
};

struct OverviewRole {
    const char* description; // what the item stands for, given to screen readers
    int id;                  // parameter shown; -1 for none
    ItemText text;
    ItemShown shown;
    int shownBy;             // parameter that decides the visibility; -1 for Always
    ItemLook look;
    std::array<const char*, OverviewPanelCount> names; // per panel; nullptr where the panel has none
};
extern const std::array<OverviewRole, OverviewRoleCount> OverviewRoles;

// value / divisor, dropping the remainder towards zero, then "%": -5 / 10 -> "0%".
QString PercentText(int32_t value, int divisor);

// The text of a role's items from the current ParamValues (not for ItemText::Fixed).
QString RoleText(const OverviewRole& role);
// Whether a role's items are visible with the current ParamValues.
bool RoleShown(const OverviewRole& role);
