/*
 * Looks up a channel unit's string number and conversion factor, either by position in its
 * quantity's table or by string number. Both lookups go through two shared helpers that give -1
 * and a factor of 1.0 on a miss. A quantity letter selects which table is used. Every table ends
 * with the raw-count entry, whose factor of 1.0 passes raw counts through unchanged.
 */
#include "displays/UnitTable.h"

#include <array>

namespace {

using Unit = UnitTable::Unit;
constexpr int ADU = UnitTable::TEXT_RAW_COUNT;

// The entry with factor 1.0 before the raw count is the base unit named in the header, and every
// other factor multiplies a base-unit value. For example, a value of 200 in the base unit at entry
// 1 becomes 200 × 0.01 = 2.
constexpr std::array<Unit, 9> kTorque = {{{5091, 1e-5},
                                          {5092, 0.01},
                                          {5093, 1.0},
                                          {5094, 10.0},
                                          {5096, 0.11800994},
                                          {5095, 1.4161193},
                                          {5098, 0.007375621},
                                          {5097, 0.088507458},
                                          {ADU, 1.0}}};
constexpr std::array<Unit, 7> kForce = {{{5529, 1000.0},
                                         {5528, 1.0},
                                         {5530, 0.001},
                                         {5537, 1e-6},
                                         {5363, 3.596942998},
                                         {5364, 0.2248089},
                                         {ADU, 1.0}}};
constexpr std::array<Unit, 7> kMass = {{{5538, 1000.0},
                                        {5531, 1.0},
                                        {5532, 0.001},
                                        {5533, 1e-6},
                                        {5365, 0.0352739621},
                                        {5366, 0.002204623001},
                                        {ADU, 1.0}}};
constexpr std::array<Unit, 2> kBridge = {{{5534, 1.0}, {ADU, 1.0}}};
constexpr std::array<Unit, 2> kVoltage = {{{5535, 1.0}, {ADU, 1.0}}};
constexpr std::array<Unit, 2> kCurrent = {{{5536, 1.0}, {ADU, 1.0}}};
constexpr std::array<Unit, 2> kTemperature = {{{5539, 1.0}, {ADU, 1.0}}};
constexpr std::array<Unit, 2> kOther = {{{5361, 1.0}, {ADU, 1.0}}};

// The index is checked against both ends, so a negative index or one past the end gives -1 and a
// factor of 1.0. For example, TorqueUnit(2, &f) returns 5093 with f = 1.0, and TorqueUnit(9, &f)
// returns -1. A null factor pointer is allowed.
int ByIndex(std::span<const Unit> table, int index, double* factor) {
    const bool inside = index >= 0 && index < static_cast<int>(table.size());
    if (factor) *factor = inside ? table[static_cast<std::size_t>(index)].dFactor : 1.0;
    return inside ? table[static_cast<std::size_t>(index)].nStringId : -1;
}

// A linear search that returns the first match. For example, ById(kForce, 5530) gives index 2 with
// factor 0.001. An unknown number gives -1 and a factor of 1.0.
int ById(std::span<const Unit> table, int stringId, double* factor) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].nStringId != stringId) continue;
        if (factor) *factor = table[i].dFactor;
        return static_cast<int>(i);
    }
    if (factor) *factor = 1.0;
    return -1;
}

// The helper's result is discarded; on a miss the factor stays at the 1.0 it was set to before the
// call.
double FactorByIndex(std::span<const Unit> table, int index) {
    double factor = 1.0;
    ByIndex(table, index, &factor);
    return factor;
}

double FactorById(std::span<const Unit> table, int stringId) {
    double factor = 1.0;
    ById(table, stringId, &factor);
    return factor;
}

}  // namespace

int UnitTable::TorqueUnit(int index, double* factor) {
    return ByIndex(kTorque, index, factor);
}
int UnitTable::ForceUnit(int index, double* factor) {
    return ByIndex(kForce, index, factor);
}
int UnitTable::MassUnit(int index, double* factor) {
    return ByIndex(kMass, index, factor);
}
int UnitTable::BridgeUnit(int index, double* factor) {
    return ByIndex(kBridge, index, factor);
}
int UnitTable::VoltageUnit(int index, double* factor) {
    return ByIndex(kVoltage, index, factor);
}
int UnitTable::CurrentUnit(int index, double* factor) {
    return ByIndex(kCurrent, index, factor);
}
int UnitTable::TemperatureUnit(int index, double* factor) {
    return ByIndex(kTemperature, index, factor);
}
int UnitTable::OtherUnit(int index, double* factor) {
    return ByIndex(kOther, index, factor);
}

int UnitTable::TorqueUnitIndex(int stringId, double* factor) {
    return ById(kTorque, stringId, factor);
}
int UnitTable::ForceUnitIndex(int stringId, double* factor) {
    return ById(kForce, stringId, factor);
}
int UnitTable::MassUnitIndex(int stringId, double* factor) {
    return ById(kMass, stringId, factor);
}
int UnitTable::BridgeUnitIndex(int stringId, double* factor) {
    return ById(kBridge, stringId, factor);
}
int UnitTable::VoltageUnitIndex(int stringId, double* factor) {
    return ById(kVoltage, stringId, factor);
}
int UnitTable::CurrentUnitIndex(int stringId, double* factor) {
    return ById(kCurrent, stringId, factor);
}
int UnitTable::OtherUnitIndex(int stringId, double* factor) {
    return ById(kOther, stringId, factor);
}

double UnitTable::TorqueUnitFactor(int index) {
    return FactorByIndex(kTorque, index);
}
double UnitTable::ForceUnitFactor(int index) {
    return FactorByIndex(kForce, index);
}
double UnitTable::MassUnitFactor(int index) {
    return FactorByIndex(kMass, index);
}
// The index is not used; the factor is always 1.0.
double UnitTable::SingleUnitFactor(int /*index*/) {
    return 1.0;
}
double UnitTable::TorqueUnitFactorById(int stringId) {
    return FactorById(kTorque, stringId);
}
double UnitTable::ForceUnitFactorById(int stringId) {
    return FactorById(kForce, stringId);
}
double UnitTable::MassUnitFactorById(int stringId) {
    return FactorById(kMass, stringId);
}
double UnitTable::BridgeUnitFactorById(int stringId) {
    return FactorById(kBridge, stringId);
}
double UnitTable::OtherUnitFactorById(int stringId) {
    return FactorById(kOther, stringId);
}
double UnitTable::SingleUnitFactorById(int /*stringId*/) {
    return 1.0;
}

// The letters are case-sensitive: 'D' selects torque but 'd' selects bridge signal. Any other
// letter, including a lowercase form of the letters here, falls back to the "other" table.
std::span<const UnitTable::Unit> UnitTable::ForLetter(char letter) {
    switch (letter) {
        case 'D':
            return kTorque;
        case 'K':
            return kForce;
        case 'W':
            return kMass;
        case 'd':
            return kBridge;
        case 'A':
            return kVoltage;
        case 'S':
            return kCurrent;
        case 'T':
            return kTemperature;
        default:
            return kOther;
    }
}

int UnitTable::UnitByLetter(char letter, int index, double* factor) {
    return ByIndex(ForLetter(letter), index, factor);
}

int UnitTable::IndexByLetter(char letter, int stringId, double* factor) {
    // For 'T' the string number is not looked up: entry 0 with a factor of 1.0 is returned for any
    // number.
    if (letter == 'T') {
        if (factor) *factor = 1.0;
        return 0;
    }
    return ById(ForLetter(letter), stringId, factor);
}
