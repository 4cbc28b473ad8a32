#include "sensorlink/MovingAverage.h"

#include <algorithm>
#include <numeric>

void CMovingAverage::SetSize(std::size_t size) {
    m_adValues.assign(std::max<std::size_t>(size, 1), 0.0);
    Reset();
}

void CMovingAverage::Reset() {
    m_nNext = 0;
    m_nCount = 0;
}

void CMovingAverage::AddValue(double value) {
    m_adValues[m_nNext] = value;
    m_nNext = (m_nNext + 1) % m_adValues.size();
    m_nCount = std::min(m_nCount + 1, m_adValues.size());
}

bool CMovingAverage::GetAverage(double* average) const {
    double mean = 0.0;
    if (m_nCount > 0) {
        // Summed afresh each time: a running sum would drift over a long measurement.
        mean = std::accumulate(m_adValues.begin(), m_adValues.begin() + static_cast<std::ptrdiff_t>(m_nCount),
                               0.0) /
               static_cast<double>(m_nCount);
    }
    if (average) *average = mean;
    return m_nCount > 0;
}
