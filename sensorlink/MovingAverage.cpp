/*
 * Keeps a fixed ring of doubles with a write index and a fill count. AddValue saves the value it
 * overwrites, so TakeBackNewest can undo exactly one add. SetSize and Reset cancel that undo.
 * GetAverage sums the filled part again on every call.
 */
#include "sensorlink/MovingAverage.h"

#include <algorithm>
#include <numeric>

void CMovingAverage::SetSize(std::size_t size) {
    size = std::max<std::size_t>(size, 1);
    if (size == m_adValues.size()) return;
    // The newest values, oldest first, at the start of the new ring.
    const std::size_t keep = std::min(m_nCount, size);
    std::vector<double> values(size, 0.0);
    const std::size_t n = m_adValues.size();
    // Walks back from the newest value. Example: a full ring of 4 with m_nNext 1 shrunk to 2 keeps
    // slot 0 as values[1] and slot 3 as values[0], so the oldest kept value comes first.
    for (std::size_t k = 0; k < keep; ++k) values[keep - 1 - k] = m_adValues[(m_nNext + n - 1 - k) % n];
    m_adValues = std::move(values);
    m_nCount = keep;
    // When keep equals size the ring is full and the next add lands on index 0, which now holds
    // the oldest value.
    m_nNext = keep % size;
    // The saved replaced value refers to a slot of the old layout, so it can no longer be put
    // back.
    m_bNewestTakeable = false;
}

void CMovingAverage::Reset() {
    m_nNext = 0;
    m_nCount = 0;
    m_bNewestTakeable = false;
}

void CMovingAverage::AddValue(double value) {
    m_dReplaced = m_adValues[m_nNext];
    // Tells TakeBackNewest whether this add grew the count or overwrote a value in a full ring.
    m_bReplacedOne = m_nCount == m_adValues.size();
    m_bNewestTakeable = true;
    m_adValues[m_nNext] = value;
    m_nNext = (m_nNext + 1) % m_adValues.size();
    m_nCount = std::min(m_nCount + 1, m_adValues.size());
}

void CMovingAverage::TakeBackNewest() {
    if (!m_bNewestTakeable) return;
    m_bNewestTakeable = false;
    m_nNext = (m_nNext + m_adValues.size() - 1) % m_adValues.size();
    m_adValues[m_nNext] = m_dReplaced;
    // Only an add that filled an empty place shrinks the count back; after a replacement the ring
    // stays full.
    if (!m_bReplacedOne) --m_nCount;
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
