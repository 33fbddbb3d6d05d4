/*
 * Describes the six picture panels and the items on them in two tables, and turns the current
 * ParamValues into each item's text and visibility. The window builds its widgets from the tables
 * once; at a refresh it asks RoleShown for each role and RoleText for those whose text can change,
 * and writes the answers to the role's items. Both functions only read the shared values, so they
 * belong on the GUI thread like the store. The tables are addressed by position: the rows of
 * OverviewRoles must follow OverviewRoleIndex, and the columns of its names follow OverviewPanel.
 */
#include "OverviewItems.h"

#include "PageRows.h"
#include "ParamIds.h"
#include "ValueStore.h"

namespace {

using enum ItemText;
using enum ItemLook;

} // namespace

// The rows stand in the order of OverviewPanel, and the two pictures of a layout must stay next to
// each other, because the panel choice reaches the second as first + 1. The left offset also moves
// the items: a place at x 100 of the picture lands at x 108 on the heat wheel panels and at x 110
// on the Dorvan ones. A missing row would still compile and leave null names in the last entry.
const std::array<OverviewPanelInfo, OverviewPanelCount> OverviewPanels = {{
    {"PanelWWLi", "Image1", 8, 817, 457, "heatwheel-left", "Heat wheel unit, supply side on the left"},
    {"PanelWWRe", "Image2", 8, 800, 441, "heatwheel-right", "Heat wheel unit, supply side on the right"},
    {"PanelRecup1", "Image3", 8, 801, 393, "exchanger-left",
     "Plate heat exchanger unit with the bypass on the exhaust side, supply side on the left"},
    {"PanelRecup2", "Image4", 8, 801, 393, "exchanger-right",
     "Plate heat exchanger unit with the bypass on the exhaust side, supply side on the right"},
    {"PanelDorvan1", "Image5", 10, 801, 393, "dorvan-left",
     "Plate heat exchanger unit with the bypass on the supply side, supply side on the left"},
    {"PanelDorvan2", "Image6", 10, 823, 393, "dorvan-right",
     "Plate heat exchanger unit with the bypass on the supply side, supply side on the right"},
}};

// The item names are the window's own, odd ones included: the filter pressures of the
// first heat wheel panel end in _4, those of the second exchanger panel in _1.
const std::array<OverviewRole, OverviewRoleCount> OverviewRoles = {{
    {"T1 outdoor air temperature", ParamId::TempNtc1, PageRowText, ItemShown::Always, -1, Value,
     {"LabelT1", "LabelT1_2", "LabelT1_3", "LabelT1_4", "LabelT1_5", "LabelT1_6"}},
    {"T2 supply air temperature", ParamId::TempNtc2, PageRowText, ItemShown::Always, -1, Value,
     {"LabelT2", "LabelT2_2", "LabelT2_3", "LabelT2_4", "LabelT2_5", "LabelT2_6"}},
    {"T3 extract air temperature", ParamId::TempNtc3, PageRowText, ItemShown::Always, -1, Value,
     {"LabelT3", "LabelT3_2", "LabelT3_3", "LabelT3_4", "LabelT3_5", "LabelT3_6"}},
    {"T4 exhaust air temperature", ParamId::TempNtc4, PageRowText, ItemShown::Always, -1, Value,
     {"LabelT4", "LabelT4_2", "LabelT4_3", "LabelT4_4", "LabelT4_5", "LabelT4_6"}},
    {"T5 temperature after the heat recovery", ParamId::TempNtc5, PageRowText, ItemShown::Always, -1, Value,
     {"LabelT5", "LabelT5_2", "LabelT5_3", "LabelT5_4", "LabelT5_5", "LabelT5_6"}},
    {"T6 temperature at the heating coil", ParamId::TempNtc6, PageRowText, ItemShown::SensorInUse,
     ParamId::FunctionT6, Value,
     {"LabelT6", "LabelT6_2", "LabelT6_3", "LabelT6_4", "LabelT6_5", "LabelT6_6"}},
    {"T7 temperature at the cooling coil", ParamId::TempNtc7, PageRowText, ItemShown::SensorInUse,
     ParamId::FunctionT7, Value,
     {"LabelT7", "LabelT7_2", "LabelT7_3", "LabelT7_4", "LabelT7_5", "LabelT7_6"}},
    {"supply airflow", ParamId::ActualSupplyAir, PageRowText, ItemShown::Always, -1, Value,
     {"LabelToeM3", "LabelToeM3_2", "LabelToeM3_3", "LabelToeM3_4", "LabelToeM3_5", "LabelToeM3_6"}},
    {"exhaust airflow", ParamId::ActualExhaustAir, PageRowText, ItemShown::Always, -1, Value,
     {"LabelAfM3", "LabelAfM3_2", "LabelAfM3_3", "LabelAfM3_4", "LabelAfM3_5", "LabelAfM3_6"}},
    {"supply fan control", ParamId::SupplyFanControl, Tenths, ItemShown::Always, -1, Value,
     {"LabelToePerc", "LabelToePerc_2", "LabelToePerc_3", "LabelToePerc_4", "LabelToePerc_5", "LabelToePerc_6"}},
    {"exhaust fan control", ParamId::ExhaustFanControl, Tenths, ItemShown::Always, -1, Value,
     {"LabelAfPerc", "LabelAfPerc_2", "LabelAfPerc_3", "LabelAfPerc_4", "LabelAfPerc_5", "LabelAfPerc_6"}},
    {"heat wheel speed", ParamId::ActualWheelSpeed, Hundredths, ItemShown::Always, -1, Value,
     {"LabelHeatWheel", "LabelHeatWheel_2", nullptr, nullptr, nullptr, nullptr}},
    {"bypass control", ParamId::BypassControl, Hundredths, ItemShown::NotZero, ParamId::HeatExchanger, Value,
     {nullptr, nullptr, "LabelBypass_3", "LabelBypass_4", "LabelBypass_5", "LabelBypass_6"}},
    {"heating valve", ParamId::HeatingValve, Tenths, ItemShown::Always, -1, Value,
     {"LabelVerwKlep", "LabelVerwKlep_2", "LabelVerwKlep_3", "LabelVerwKlep_4", "LabelVerwKlep_5", "LabelVerwKlep_6"}},
    {"cooling valve", ParamId::CoolingValve, Tenths, ItemShown::Always, -1, Value,
     {"LabelKoelKlep", "LabelKoelKlep_2", "LabelKoelKlep_3", "LabelKoelKlep_4", "LabelKoelKlep_5", "LabelKoelKlep_6"}},
    {"frost protection", ParamId::FrostProtection, Frost, ItemShown::Always, -1, Value,
     {"LabelVorst", "LabelVorst_2", "LabelVorst_3", "LabelVorst_4", "LabelVorst_5", "LabelVorst_6"}},
    {"second frost text", -1, Empty, ItemShown::Always, -1, Value,
     {"LabelVorstT2", "LabelVorstT2_2", "LabelVorstT2_3", "LabelVorstT2_4", "LabelVorstT2_5", "LabelVorstT2_6"}},
    {"fire alarm", ParamId::FireAlarm, Fire, ItemShown::Always, -1, Alarm,
     {"LabelFIRE", "LabelFIRE_2", "LabelFIRE_3", "LabelFIRE_4", "LabelFIRE_5", "LabelFIRE_6"}},
    {"supply filter pressure", ParamId::SupplyFilterPressure, PageRowText, ItemShown::Always, -1, Value,
     {"LabelPSupply_4", "LabelPSupply_2", "LabelPSupply_3", "LabelPSupply_1", "LabelPSupply_5", "LabelPSupply_6"}},
    {"exhaust filter pressure", ParamId::ExhaustFilterPressure, PageRowText, ItemShown::Always, -1, Value,
     {"LabelPExhaust_4", "LabelPExhaust_2", "LabelPExhaust_3", "LabelPExhaust_1", "LabelPExhaust_5",
      "LabelPExhaust_6"}},
    {"heat exchanger frost", ParamId::ExchangerFrost, Fixed, ItemShown::NotZero, ParamId::ExchangerFrost,
     ExchangerFrost,
     {nullptr, nullptr, "LabelRecupFrost_3", "LabelRecupFrost_4", "LabelRecupFrost_5", "LabelRecupFrost_6"}},
    {"exhaust damper open", ParamId::ExhaustDamperOpen, Fixed, ItemShown::NotZero, ParamId::ExhaustDamperOpen, Lamp,
     {"ShapeAfVoerKlep", "ShapeAfVoerKlep_2", nullptr, nullptr, nullptr, nullptr}},
    {"supply damper open", ParamId::SupplyDamperOpen, Fixed, ItemShown::NotZero, ParamId::SupplyDamperOpen, Lamp,
     {"ShapeToeVoerKlep", "ShapeToeVoerKlep_2", "ShapeToeVoerKlep_3", "ShapeToeVoerKlep_4", "ShapeToeVoerKlep_5",
      "ShapeToeVoerKlep_6"}},
    {"heat wheel running", ParamId::ActualWheelSpeed, Fixed, ItemShown::NotZero, ParamId::ActualWheelSpeed, Lamp,
     {"ShapeWWRun", "ShapeWWRun_2", nullptr, nullptr, nullptr, nullptr}},
}};

// The value is not limited to 0..100: 1200 with divisor 10 gives "120%". Nothing is rounded up, so
// 4599 with divisor 100 gives "45%". The divisor must not be 0.
QString PercentText(int32_t value, int divisor) { return QString::number(value / divisor) + QLatin1Char('%'); }

// Works from the role's text rule alone and ignores visibility, so a hidden item gets its current
// text too and is right when it appears.
QString RoleText(const OverviewRole& role)
{
    // The second frost text has id -1, which would index before the array; 0 stands in for it.
    const int32_t value = role.id >= 0 ? ParamValues[role.id] : 0;
    switch (role.text) {
    // Passes the id on instead of the value, so a role with this rule needs a real parameter id,
    // not -1.
    case PageRowText: return RowValueText(role.id);
    case Tenths: return PercentText(value, 10);
    case Hundredths: return PercentText(value, 100);
    // Any value but 0 raises the text, negative ones included; at 0 the empty string clears what
    // the label showed before.
    case Frost: return value != 0 ? QStringLiteral("FROST") : QString();
    case Fire: return value != 0 ? QStringLiteral("FIRE") : QString();
    case Empty:
    // Fixed items end here with an empty string too, so a caller that wrote it would wipe the
    // exchanger's "Frost"; RefreshOverview skips them for that reason.
    case Fixed: break;
    }
    return QString();
}

// Decides from shownBy, which need not be the parameter the item shows: the bypass label follows
// the heat exchanger setting, so it stays visible while the bypass control itself is 0. A rule
// other than Always needs a shownBy of 0 or more, since it is used as an index unchecked.
bool RoleShown(const OverviewRole& role)
{
    switch (role.shown) {
    case ItemShown::Always: return true;
    // Settings such as 0 or 3 hide the label, whatever temperature the sensor reports.
    case ItemShown::SensorInUse: return ParamValues[role.shownBy] == 1 || ParamValues[role.shownBy] == 2;
    // Tests the raw value, not the shown text: at a wheel speed of 50 the lamp is lit while the
    // label, 50 / 100, reads "0%".
    case ItemShown::NotZero: return ParamValues[role.shownBy] != 0;
    }
    // Reached only if shown holds a value outside the enumeration; the item then stays visible.
    return true;
}
