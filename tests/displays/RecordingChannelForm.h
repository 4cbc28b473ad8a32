// A channel form that keeps every text the value distribution writes into each of its fields, and
// lets a test say which fields may change now.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "displays/ValueDistributionServices.h"

class CRecordingForm : public IChannelValueForm {
public:
    bool MayUpdate(int field) const override { return allow[static_cast<std::size_t>(field)]; }
    void SetValueText(const std::string& text) override { value.push_back(text); }
    void SetTaraText(const std::string& text) override { tara.push_back(text); }
    void SetMinText(const std::string& text) override { min.push_back(text); }
    void SetMaxText(const std::string& text) override { max.push_back(text); }
    std::size_t Writes() const { return value.size() + tara.size() + min.size() + max.size(); }

    std::array<bool, FIELD_COUNT> allow{true, true, true, true};
    std::vector<std::string> value, tara, min, max;
};
