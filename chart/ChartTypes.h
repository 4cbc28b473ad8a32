// The chart's plain records: points, measurements, zoom history entries, axis markers, colour bands
// and legend lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

// One point of a curve: x, then y.
struct TDataPoint {
    double x = 0.0;
    double y = 0.0;
};

// A measurement between two curve points: curve and point index of each end.
struct TMeasure {
    std::int32_t curve1 = 0;
    std::int32_t point1 = 0;
    std::int32_t curve2 = 0;
    std::int32_t point2 = 0;
};

// The current range an axis had before a zoom replaced it.
struct AxisZoomEntry {
    double min = 0.0;
    double max = 0.0;
};

// A reference line across the plot at a value of its axis.
struct TAxisMarker {
    double value = 0.0;
    std::int32_t penStyle = PS_SOLID;
    BYTE flag = 0;
    bool showValue = true;
    COLORREF colour = 0;
    std::int16_t penWidth = 1;
    LOGFONT font;
    std::string caption;
};

// A band across the plot between two values of its axis. Fill style 6 is solid, 0 to 5 hatched.
struct TColorRange {
    static constexpr std::size_t kCaptionSize = 260;  // 259 characters and the terminating zero
    double from = 0.0;
    double to = 0.0;
    COLORREF colour = 0;
    COLORREF colour2 = 0;
    std::int32_t fillStyle = 6;
    std::string caption;
};

// The hit rectangle of one legend line and the index of the curve it stands for. An index, since
// the curve vector moves its curves when one is added or deleted.
struct TLegendEntry {
    CRect rect;
    int curve = -1;
};
