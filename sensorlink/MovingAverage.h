#pragma once
// A ring of the last n values and their mean: the channel averaging of the displays and the
// averaging rings of the calibration read-in.

#include <cstddef>
#include <vector>

class CMovingAverage {
public:
    CMovingAverage() { SetSize(1); }
    explicit CMovingAverage(std::size_t size) { SetSize(size); }

    // Empties the ring and gives it room for size values (at least one).
    void SetSize(std::size_t size);
    void Reset();
    // Stores the value, replacing the oldest one once the ring is full.
    void AddValue(double value);
    // The mean of the values stored so far (of all of them once full); false and 0.0 when empty.
    bool GetAverage(double* average) const;
    std::size_t GetCount() const { return m_nCount; }
    std::size_t GetSize() const { return m_adValues.size(); }

private:
    std::vector<double> m_adValues;
    std::size_t m_nNext = 0;
    std::size_t m_nCount = 0;
};
