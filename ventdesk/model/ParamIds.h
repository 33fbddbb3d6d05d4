#pragma once

// Named ids of the parameters that code reads or writes by meaning, rather than by
// walking ParamTable: where each value stands in ParamValues and in the controller's
// blocks (0..255 control block, 256..511 process block). Next to each its row's caption
// in ParamTable, or "no row" for the process values that no page shows. Header only and
// free of Qt, so that the simulator and the tests use the same names.
namespace ParamId {

// Control block: settings.
inline constexpr int SupplyAirSetpoints[4] = {1, 2, 3, 4};  // "Supply air 1".."Supply air 4", m3/h
inline constexpr int ExhaustAirSetpoints[4] = {5, 6, 7, 8}; // "Exhaust air 1".."Exhaust air 4", m3/h
inline constexpr int MinimumWheelSpeed = 9;                 // "Minimum speed wheel"
inline constexpr int MaximumWheelSpeed = 10;                // "Maximum speed wheel"
inline constexpr int SupplyITime = 14;                      // "Supply Air I-time"
inline constexpr int ExhaustITime = 15;                     // "Exhaust Air I-time"
inline constexpr int SupplyNozzleK = 16;                    // "Supply Air k-value pressure nozzle"
inline constexpr int ExhaustNozzleK = 17;                   // "Exhaust Air k-value pressure nozzle"
inline constexpr int MaximumSupplyAir = 18;                 // "Maximum Supply air"
inline constexpr int MaximumExhaustAir = 19;                // "Maximum Exhaust air"
inline constexpr int InputFunctions[9] = {20, 21, 22, 23, 24, 48, 49, 50, 51}; // "Input 1".."Input 9"
inline constexpr int FunctionT6 = 42;                       // "Function T6"
inline constexpr int ComfortTemperature = 43;               // "Comfort Temperature"
inline constexpr int FrostSetpointT1 = 46;                  // "Frost setpoint T1"
inline constexpr int MinSupplyTemp = 47;                    // "Min supply temp T2"
inline constexpr int MaxSupplyTemp = 65;                    // "Max supply temp T2"
inline constexpr int SupplyControlMode = 66;                // "Controlmode supply temp."
// The heating line's points H1..H3 (low, medium, high) and the cooling line's C1..C3:
// outdoor and supply temperature, tenths of a degree.
inline constexpr int HeatLowOutdoor = 67;                   // "TH(low) outdoortemp"
inline constexpr int HeatMedOutdoor = 68;                   // "TH(med) outdoortemp"
inline constexpr int HeatHighOutdoor = 69;                  // "TH(hi) outdoortemp"
inline constexpr int CoolLowOutdoor = 70;                   // "TC(low) outdoortemp"
inline constexpr int CoolMedOutdoor = 71;                   // "TC(med) outdoortemp"
inline constexpr int CoolHighOutdoor = 72;                  // "TC(hi)  outdoortemp"
inline constexpr int HeatingPZone = 73;                     // "Heating P-Zone"
inline constexpr int CoolingPZone = 75;                     // "Cooling P-Zone"
inline constexpr int HeatLowSupply = 77;                    // "TH(low) supplytemp."
inline constexpr int HeatMedSupply = 78;                    // "TH(med) supplytemp."
inline constexpr int HeatHighSupply = 79;                   // "TH(hi) supplytemp."
inline constexpr int CoolLowSupply = 80;                    // "TC(low) supplytemp."
inline constexpr int CoolMedSupply = 81;                    // "TC(med) supplytemp."
inline constexpr int CoolHighSupply = 82;                   // "TC(hi)  supplytemp."
inline constexpr int FailureHistory[6] = {83, 84, 85, 86, 87, 88}; // "Last1 failure".."Last6 failure"
inline constexpr int FlowControlMode = 92;                  // "Flow control mode": 0 constant flow
inline constexpr int BypassPosition = 104;                  // "Bypass position"
inline constexpr int HeatExchanger = 105;                   // "Heat Exchanger": No (0) for a heat wheel unit
inline constexpr int FireSupplyAir = 109;                   // "Fire supply air", %
inline constexpr int FireExhaustAir = 110;                  // "Fire exhaust air", %
// The six select clocks: switch time (minute of the day), day code, speed code.
inline constexpr int SelectClockTimes[6] = {117, 118, 119, 120, 121, 122};  // "Selectclock 1-Time"..
inline constexpr int SelectClockDays[6] = {123, 124, 125, 126, 127, 128};   // "Selectclock 1-Day"..
inline constexpr int SelectClockSpeeds[6] = {129, 130, 131, 132, 133, 134}; // "Selectclock 1-Ventspeed"..
inline constexpr int SupplyFilterFlow1 = 136;               // "Supply m3/h set1"
inline constexpr int SupplyFilterPressure1 = 137;           // "Supply max Pa set1"
inline constexpr int SupplyFilterFlow2 = 138;               // "Supply m3/h set2"
inline constexpr int SupplyFilterPressure2 = 139;           // "Supply max Pa set2"
inline constexpr int FilterHysteresis = 140;                // "Hysterese detection", %
inline constexpr int FunctionT7 = 145;                      // "Function T7"
inline constexpr int ExhaustFilterFlow1 = 146;              // "Exhaust m3/h set1"
inline constexpr int ExhaustFilterPressure1 = 147;          // "Exhaust max Pa set1"
inline constexpr int ExhaustFilterFlow2 = 148;              // "Exhaust m3/h set2"
inline constexpr int ExhaustFilterPressure2 = 149;          // "Exhaust max Pa set2"
inline constexpr int MaxFilterPressure = 164;               // "Max filter press"

// Process block: measurements, states and a few commands.
inline constexpr int TempNtc1 = 256;                        // "Temp NTC1 (ODA)": outdoor air
inline constexpr int TempNtc2 = 257;                        // "Temp NTC2 (SUP)": supply air
inline constexpr int TempNtc3 = 258;                        // "Temp NTC3 (ETA)": extract air
inline constexpr int TempNtc4 = 259;                        // "Temp NTC4 (EHA)": exhaust air
inline constexpr int TempNtc5 = 260;                        // "Temp NTC5": after the heat recovery
inline constexpr int TempNtc6 = 261;                        // "Temp NTC6": at the heating coil
inline constexpr int RequestSupplyAir = 271;                // "Request Supply air"
inline constexpr int RequestExhaustAir = 272;               // "Request Exhaust air"
inline constexpr int ActualSupplyAir = 273;                 // "Actual Supply air"
inline constexpr int ActualExhaustAir = 274;                // "Actual Exhaust air"
inline constexpr int RequestVentilation = 275;              // "Request ventilation"
inline constexpr int ActualWheelSpeed = 276;                // "Actual heatwheel speed", 0.01 %
inline constexpr int SoftwareVersion = 280;                 // "Version number software"
inline constexpr int FrostProtection = 293;                 // no row: frost protection active
inline constexpr int SupplyDamperOpen = 294;                // no row
inline constexpr int ExhaustDamperOpen = 295;               // no row
inline constexpr int BypassControl = 296;                   // "Bypass control", 0.01 %
inline constexpr int HeatingValve = 297;                    // no row: valve position, 0.1 %
inline constexpr int CoolingValve = 298;                    // no row: valve position, 0.1 %
inline constexpr int SupplyFanControl = 300;                // "Control Supply fan", 0.1 %
inline constexpr int ExhaustFanControl = 301;               // "Control Exhaust fan", 0.1 %
inline constexpr int HeatExchangeEfficiency = 316;          // "Actual heatexchange efficiency"
inline constexpr int TempNtc7 = 323;                        // "Temp NTC7": at the cooling coil
inline constexpr int SupplyTempRequired = 336;              // "Tsupply req.heatline"
inline constexpr int InputReadings[9] = {337, 338, 339, 340, 341, 342, 343, 344, 345}; // "Actual input 1"..
inline constexpr int FireAlarm = 347;                       // no row
inline constexpr int HeatingActive = 350;                   // no row: the controller heats
inline constexpr int CoolingActive = 351;                   // no row: the controller cools
inline constexpr int ResetFailureList = 352;                // "Reset failure list"
inline constexpr int ExchangerFrost = 355;                  // no row: the plate exchanger's frost guard
inline constexpr int ExhaustNozzlePressure = 362;           // "Press Exhaust nozzle"
inline constexpr int SupplyNozzlePressure = 363;            // "Press Supply nozzle"
inline constexpr int ExhaustFilterPressure = 364;           // "Press Exhaust filter"
inline constexpr int SupplyFilterPressure = 365;            // "Press Supply filter"
inline constexpr int RealTime = 366;                        // "Real time": minutes since midnight
inline constexpr int RealDate = 367;                        // "Real date": days since 1 January 2012
inline constexpr int DayOfWeek = 368;                       // no row: 0 Monday .. 6 Sunday
inline constexpr int ClockVentSpeed = 369;                  // "Ventspeed selectclock"
inline constexpr int ExhaustFilterAlarm = 370;              // no row: the exhaust filter needs changing
inline constexpr int SupplyFilterAlarm = 371;               // no row: the supply filter needs changing
inline constexpr int SdCardStatus = 380;                    // "Status"
inline constexpr int PowerOnTime = 381;                     // "Poweron time"
inline constexpr int InputForces[9] = {418, 419, 420, 421, 422, 423, 424, 433, 434}; // "Force digin 1"..
inline constexpr int ForceVentilation = 425;                // "Force ventilation"
inline constexpr int ForceSpeedVentilation = 426;           // "Force speed ventilation"
inline constexpr int SaveParametersToSd = 431;              // "Save parameters on SD card"
inline constexpr int RestoreParametersFromSd = 432;         // "Restore parameters from SD card"
inline constexpr int ResetActualFailure = 451;              // "Reset Actual Failure"
inline constexpr int IoBoardVersion = 452;                  // "Version number I/O board"

} // namespace ParamId
