#pragma once
// The units a channel can show, per quantity letter: each unit's German string number (the UI
// language adds its offset) and its factor from the quantity's base unit, so that
// value in unit = value in base unit x factor. Base units: torque cN·m, force N, mass g, bridge
// signal mV/V, voltage V, current mA, temperature °C. "ADU" is the raw converter count of every
// quantity.

#include <span>

class UnitTable {
public:
    struct Unit {
        int nStringId;
        double dFactor;
    };

    static constexpr int TEXT_RAW_COUNT = 5319;  // "ADU"

    // Unit by index: the string number, -1 beyond the table; *factor gets its factor, 1.0 beyond.
    static int TorqueUnit(int index, double* factor);
    static int ForceUnit(int index, double* factor);
    static int MassUnit(int index, double* factor);
    static int BridgeUnit(int index, double* factor);
    static int VoltageUnit(int index, double* factor);
    static int CurrentUnit(int index, double* factor);
    static int TemperatureUnit(int index, double* factor);
    static int OtherUnit(int index, double* factor);

    // Index by string number: -1 when the table has no such unit (*factor then 1.0).
    static int TorqueUnitIndex(int stringId, double* factor);
    static int ForceUnitIndex(int stringId, double* factor);
    static int MassUnitIndex(int stringId, double* factor);
    static int BridgeUnitIndex(int stringId, double* factor);
    static int VoltageUnitIndex(int stringId, double* factor);
    static int CurrentUnitIndex(int stringId, double* factor);
    static int OtherUnitIndex(int stringId, double* factor);

    // Factors; 1.0 for an index or string number that is not in the table.
    static double TorqueUnitFactor(int index);
    static double ForceUnitFactor(int index);
    static double MassUnitFactor(int index);
    static double SingleUnitFactor(int index);
    static double TorqueUnitFactorById(int stringId);
    static double ForceUnitFactorById(int stringId);
    static double MassUnitFactorById(int stringId);
    static double BridgeUnitFactorById(int stringId);
    static double OtherUnitFactorById(int stringId);
    static double SingleUnitFactorById(int stringId);

    // The table of a quantity letter; every letter the tables do not know gets the "other" table.
    static std::span<const Unit> ForLetter(char letter);
    static int UnitByLetter(char letter, int index, double* factor);
    // Temperature has no lookup by string number: its one unit is entry 0.
    static int IndexByLetter(char letter, int stringId, double* factor);
};
