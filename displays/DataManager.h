#pragma once
// The points of the live chart: up to ten curves, each one contiguous array of (x, y) points that
// the chart draws from without copying. It is the record of a measuring run. A full array is
// replaced by one of twice the size: the new array is obtained and filled first, the chart is
// pointed at it, and only then is the old one freed, so the chart never draws from freed memory and
// a refused allocation loses no point. Used on the UI thread only, like the chart itself; a run's
// large arrays are given back to the system by a thread of the store's own, since unmapping every
// page a long run touched would hold the window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chart/ChartTypes.h"

// The window that hands the store's arrays to its chart.
class ICurveStoreOwner {
public:
    virtual ~ICurveStoreOwner() = default;
    // The chart has been given this curve and draws from the store's array.
    virtual bool IsCurveShown(int curve) const = 0;
    // Hands the curve's (new) array to the chart and records it as the one the chart draws from.
    virtual void ShowCurve(int curve, const TDataPoint* points, int count) = 0;
};

class CDataManager {
public:
    // The smallest and largest x and y of a curve's stored points, kept up to date point by point.
    struct Extent {
        double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    };

    static constexpr int CURVES = 10;
    static constexpr int DEFAULT_POINTS_PER_CURVE = 10000;
    // addPoint: the curve index is outside 0 to 9, or its array could not grow (the point is not
    // stored; every point stored before stays).
    static constexpr int BAD_CURVE = -1;
    static constexpr int OUT_OF_MEMORY = -2;

    // How the arrays' memory is obtained and given back: allocate answers null when memory is
    // refused.
    struct Allocator {
        std::function<void*(std::size_t bytes)> allocate;
        std::function<void(void*)> release;
    };

    CDataManager();
    ~CDataManager();
    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    // New, empty arrays for a run: nPoints for each of the first nCountOfCurves curves and two for
    // the others. When memory runs out the points per curve are halved until the arrays fit. The
    // same numbers again keep every stored point. False when nothing usable could be made.
    bool ReallocateMemory(int nPoints, int nCountOfCurves, ICurveStoreOwner* owner);
    // The curve's new count, BAD_CURVE or OUT_OF_MEMORY.
    int addPoint(int curve, double x, double y, ICurveStoreOwner* owner) {
        // The common case inline: a curve with room left.
        if (curve >= 0 && curve < CURVES && m_nCount[curve] < m_nAllocated[curve]) {
            m_pData[curve].get()[m_nCount[curve]] = {x, y};
            Widen(curve, x, y);
            return ++m_nCount[curve];
        }
        return AddPointGrowing(curve, x, y, owner);
    }
    bool resetCurve(int curve);
    // Takes the curve's newest point back; its extent becomes the one before that point. False
    // when the curve holds no point.
    bool RemoveLastPoint(int curve);
    // The extent of the curve's stored points, without walking them (a rescale of a long run would
    // otherwise read the whole record on every redraw). False when the curve holds no point.
    bool GetExtent(int curve, Extent* extent) const;
    // The count, or the index of the newest point while m_bLastIndexMode is set; 0 for a bad index.
    int getCount(int curve) const;
    // The number of points stored, whatever m_bLastIndexMode says; 0 for a bad index.
    int StoredCount(int curve) const { return curve >= 0 && curve < CURVES ? m_nCount[curve] : 0; }
    // The smallest first x and the largest newest x of the requested curves that hold points.
    double getAbsoluteXMin() const;
    double getAbsoluteXMax() const;
    static std::string formatThousands(std::uint64_t value, char separator);

    const TDataPoint* Data(int curve) const;
    int Allocated(int curve) const;
    int PointsPerCurve() const { return m_nPointsPerCurve; }
    int CountOfCurves() const { return m_nCountOfCurves; }
    // Bytes held by all arrays.
    std::size_t AllocatedBytes() const;

    // For tests: replaces how memory is obtained and given back (an empty one restores std::malloc
    // and std::free). While the store holds arrays, the new release must be able to free them.
    void SetAllocator(Allocator allocator);
    // Arrays of at least this many bytes are given back by the store's release thread.
    static constexpr std::size_t RELEASED_APART_FROM_BYTES = std::size_t{1} << 20;
    // Waits until every array handed to the release thread has been given back.
    void WaitForReleases();

    bool m_bLastIndexMode = false;

private:
    struct Release {
        const CDataManager* store;
        void operator()(TDataPoint* p) const { store->m_allocator.release(p); }
    };
    using Array = std::unique_ptr<TDataPoint, Release>;

    // addPoint for a bad index, a curve without an array, or a full one.
    int AddPointGrowing(int curve, double x, double y, ICurveStoreOwner* owner);
    Array Allocate(std::int64_t points) const;
    // Takes the point about to be counted into the curve's extent; the first point sets it.
    void Widen(int curve, double x, double y) {
        Extent& e = m_extent[curve];
        m_previousExtent[curve] = e;
        m_bPreviousExtentKnown[curve] = true;
        if (m_nCount[curve] == 0) {
            e = {x, x, y, y};
            return;
        }
        if (x < e.xMin) e.xMin = x;
        if (x > e.xMax) e.xMax = x;
        if (y < e.yMin) e.yMin = y;
        if (y > e.yMax) e.yMax = y;
    }
    struct Retired {
        Array array;
        int size = 0;
    };
    // Puts `array` of `size` points in place of the curve's array, pointing the chart at it first;
    // answers the old array, which the chart no longer draws from.
    [[nodiscard]] Retired Replace(int curve, Array array, int size, ICurveStoreOwner* owner);
    // Gives the array back: a large one on the release thread, a small one here and now.
    void Free(Retired retired);

    class Releaser;

    Array m_pData[CURVES];
    int m_nCount[CURVES] = {};
    int m_nAllocated[CURVES] = {};
    Extent m_extent[CURVES] = {};
    // The extent before the newest point, so that point can be taken back without a walk.
    Extent m_previousExtent[CURVES] = {};
    bool m_bPreviousExtentKnown[CURVES] = {};
    int m_nPointsPerCurve = DEFAULT_POINTS_PER_CURVE;
    int m_nCountOfCurves = -1;
    Allocator m_allocator;
    std::unique_ptr<Releaser> m_releaser;  // started with the first large array given back
};
