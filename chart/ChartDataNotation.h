// A call-out that marks one point of a curve: a small boxed text above the point, a stem down to it
// and a dot on it.
#pragma once

#include <string>
#include <string_view>

#include "chart/ChartObject.h"
#include "platform/gdi/Font.h"

class CChartDataNotation : public CChartObject {
public:
    CChartDataNotation();
    CChartDataNotation(double x, double y, int curve, int point, std::string_view text);

    void Draw(CDCEx* dc) override;
    // The stored record of the call-out (chart archive).
    void Serialize(class CArchive& ar);

    double m_dX = 0.0;
    double m_dY = 0.0;
    int m_iCurve = 0;
    int m_iPoint = 0;
    std::string m_strText;

private:
    CFont m_font;
    bool m_bLaidOut = false;
};
