#pragma once
// A ring of the last n values and their mean: the channel averaging and the chart's rate reduction
// of the displays, and the averaging rings of the calibration read-in. Adding is a few stores and
// one step; the size can change at run time without losing the newest values.

#include <cstddef>
#include <vector>

class CMovingAverage {
public:
    CMovingAverage() : CMovingAverage(1) {}
    // A ring for size values (at least one), empty.
    explicit CMovingAverage(std::size_t size) : m_adValues(size > 0 ? size : 1, 0.0) {}

    // Changes the number of values the ring holds; the newest ones stay (a size of 0 counts as 1).
    // A larger ring fills its new places before it overwrites the oldest value.
    void SetSize(std::size_t size);
    // Forgets the values; the size stays.
    void Reset();
    // Stores the value, replacing the oldest one once the ring is full.
    void AddValue(double value);
    // Takes the newest value out again and puts back the one it replaced, as if it had never been
    // added (a value found untrusted after it was added). Once only; nothing after a reset or resize.
    void TakeBackNewest();
    // The mean of the values stored so far (of all of them once full); false and 0.0 when empty.
    bool GetAverage(double* average) const;
    std::size_t GetCount() const { return m_nCount; }
    std::size_t GetSize() const { return m_adValues.size(); }

private:
    // While the ring is not full its values lie at [0, count); m_nNext is where the next one goes.
    std::vector<double> m_adValues;
    std::size_t m_nNext = 0;
    std::size_t m_nCount = 0;
    // What the newest add replaced, for taking it back.
    double m_dReplaced = 0.0;
    bool m_bReplacedOne = false;
    bool m_bNewestTakeable = false;
};
