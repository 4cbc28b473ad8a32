#include "measurement/ChannelCurves.h"

namespace {

constexpr int kFirstChannelSource = 2;

int ChannelOfSource(int source) {
    return source >= kFirstChannelSource && source < kFirstChannelSource + 4 ? source - kFirstChannelSource
                                                                             : ChannelCurves::NONE;
}

}  // namespace

ChannelCurves AssignChannelCurves(const std::array<bool, 4>& recorded, const std::array<int, 5>& axisSource) {
    ChannelCurves result;
    result.xChannel = ChannelOfSource(axisSource[0]);
    auto& curveOf = result.curveOfChannel;
    std::array<bool, 4> curveTaken{};
    auto plotted = [&](int c) { return recorded[static_cast<std::size_t>(c)] && c != result.xChannel; };

    // The channel a Y axis shows lives in that axis's curve.
    for (int k = 1; k <= 4; ++k) {
        const int c = ChannelOfSource(axisSource[static_cast<std::size_t>(k)]);
        if (c == ChannelCurves::NONE || !plotted(c)) continue;
        const auto curve = static_cast<std::size_t>(k - 1);
        if (curveOf[static_cast<std::size_t>(c)] != ChannelCurves::NONE || curveTaken[curve]) continue;
        curveOf[static_cast<std::size_t>(c)] = k - 1;
        curveTaken[curve] = true;
    }
    // Recorded channels on no axis: their own curve when it is free, else the first free one.
    for (int c = 0; c < 4; ++c) {
        if (!plotted(c) || curveOf[static_cast<std::size_t>(c)] != ChannelCurves::NONE) continue;
        int curve = c;
        if (curveTaken[static_cast<std::size_t>(curve)])
            for (curve = 0; curveTaken[static_cast<std::size_t>(curve)]; ++curve) {
            }
        curveOf[static_cast<std::size_t>(c)] = curve;
        curveTaken[static_cast<std::size_t>(curve)] = true;
    }

    if (result.xChannel == ChannelCurves::NONE) {
        for (int c = 0; c < 4; ++c)
            if (plotted(c)) result.columns.push_back({c, curveOf[static_cast<std::size_t>(c)], false});
        return result;
    }
    // X-Y: every plotted curve holds the X channel's values as its points' x. Without another
    // recorded channel the X channel itself is recorded, so the run still has its values.
    int firstCurve = ChannelCurves::NONE;
    for (int c = 0; c < 4 && firstCurve == ChannelCurves::NONE; ++c)
        if (plotted(c)) firstCurve = curveOf[static_cast<std::size_t>(c)];
    if (firstCurve == ChannelCurves::NONE) {
        if (!recorded[static_cast<std::size_t>(result.xChannel)]) return result;
        curveOf[static_cast<std::size_t>(result.xChannel)] = 0;
        result.columns.push_back({result.xChannel, 0, true});
        return result;
    }
    result.columns.push_back({result.xChannel, firstCurve, true});
    for (int c = 0; c < 4; ++c)
        if (plotted(c)) result.columns.push_back({c, curveOf[static_cast<std::size_t>(c)], false});
    return result;
}
