// Fuzz target for a stored chart: any bytes as a chart file. Besides not crashing or allocating
// without bound, a chart that takes the bytes holds only curves whose axes it has, and one that
// refuses them stays as it was.
#include <span>

#include "chart/Chart.h"
#include "tests/support/FuzzTarget.h"

namespace chart_archive_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(chart_archive) {
    CChart chart;
    const int curves = chart.GetCurveCount();
    if (!chart.LoadFromBytes(std::span<const std::uint8_t>(data, size))) {
        Require(chart.GetCurveCount() == curves);
        return 0;
    }
    for (int c = 0; c < chart.GetCurveCount(); ++c) {
        const CChartDataSerie& curve = chart.GetCurve(c);
        Require(curve.GetXAxisIndex() >= 0 && curve.GetXAxisIndex() < chart.GetXAxisCount());
        Require(curve.GetYAxisIndex() >= 0 && curve.GetYAxisIndex() < chart.GetYAxisCount());
    }
    return 0;
}

}  // namespace chart_archive_fuzz
