#include "displays/DataManager.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/TextFormat.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/Sync.h"

namespace {

constexpr int kPointsOfOtherCurves = 2;
// A refused request smaller than this leaves no room to go on halving.
constexpr std::int64_t kSmallestHalvedRequest = 10000;

bool IsCurve(int curve) {
    return curve >= 0 && curve < CDataManager::CURVES;
}

}  // namespace

// One thread that gives arrays back in the order they were handed to it, each with the release
// that belongs to the allocation that made it (a test may change the allocator meanwhile).
class CDataManager::Releaser {
public:
    Releaser() : m_thread([this] { Run(); }) {}
    ~Releaser() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();  // what is still queued is given back first
    }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    void Hand(void* block, std::function<void(void*)> release) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.emplace_back(block, std::move(release));
        }
        m_wake.notify_all();
    }
    void WaitUntilEmpty() {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    void Run() {
        plat::SetCurrentThreadName("trqk-release");
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) return;
            auto [block, release] = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            lock.unlock();
            release(block);
            lock.lock();
            m_busy = false;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<void*, std::function<void(void*)>>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;  // last: it starts once the members it uses exist
};

CDataManager::CDataManager() {
    SetAllocator({});
}

CDataManager::~CDataManager() {
    // The arrays go while the allocator that gives them back is still there.
    for (Array& array : m_pData) array.reset();
}

void CDataManager::WaitForReleases() {
    if (m_releaser) m_releaser->WaitUntilEmpty();
}

void CDataManager::Free(Retired retired) {
    if (!retired.array) return;
    if (static_cast<std::size_t>(retired.size) * sizeof(TDataPoint) < RELEASED_APART_FROM_BYTES) return;
    if (!m_releaser) m_releaser = std::make_unique<Releaser>();
    m_releaser->Hand(retired.array.release(), m_allocator.release);
}

void CDataManager::SetAllocator(Allocator allocator) {
    if (!allocator.allocate || !allocator.release)
        allocator = {[](std::size_t bytes) { return std::malloc(bytes); }, [](void* p) { std::free(p); }};
    m_allocator = std::move(allocator);
}

// Nothing is zeroed: only the counted points are ever read, and each is written before it is
// counted. Filling a run's arrays first would hold the window for as long as it takes to touch
// every page of them.
CDataManager::Array CDataManager::Allocate(std::int64_t points) const {
    // A size that does not fit is refused like an exhausted heap.
    if (points <= 0 || points > std::numeric_limits<int>::max() ||
        static_cast<std::uint64_t>(points) > std::numeric_limits<std::size_t>::max() / sizeof(TDataPoint))
        return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(points) * sizeof(TDataPoint);
    return Array(static_cast<TDataPoint*>(m_allocator.allocate(bytes)), Release{this});
}

CDataManager::Retired CDataManager::Replace(int curve, Array array, int size, ICurveStoreOwner* owner) {
    const auto i = static_cast<std::size_t>(curve);
    if (owner && owner->IsCurveShown(curve)) owner->ShowCurve(curve, array.get(), m_nCount[i]);
    return {std::exchange(m_pData[i], std::move(array)), std::exchange(m_nAllocated[i], size)};
}

bool CDataManager::ReallocateMemory(int nPoints, int nCountOfCurves, ICurveStoreOwner* owner) {
    assert(plat::IsUiThread() && "the chart draws from these arrays on the UI thread");
    if (nCountOfCurves < 1 || nPoints < 1) {
        AfxMessageBox(
            "CDataManager::ReallocateMemory( ... - wrong parameter \u00b4nCountOfCurves\u00b4.\nAction "
            "ailed.",
            MB_OK | MB_ICONERROR);
        return false;
    }
    if (nPoints == m_nPointsPerCurve && nCountOfCurves == m_nCountOfCurves) return true;
    m_nPointsPerCurve = nPoints;
    m_nCountOfCurves = nCountOfCurves;

    // The old arrays are given back once every new one is there: unmapping a long run's pages
    // takes the process's memory map, which each new array's mapping would otherwise wait for.
    std::vector<Retired> retired;
    retired.reserve(CURVES);
    auto giveBack = [&] {
        for (Retired& r : retired) Free(std::move(r));
        retired.clear();
    };
    bool reduced = false;
    for (int curve = 0; curve < CURVES; ++curve) {
        const std::int64_t n = curve < m_nCountOfCurves ? m_nPointsPerCurve : kPointsOfOtherCurves;
        Array array = Allocate(n);
        if (!array && (m_releaser || !retired.empty())) {
            // Memory still on its way back may be what the request lacks.
            giveBack();
            WaitForReleases();
            array = Allocate(n);
        }
        if (!array) {
            // The curve keeps its old array and points; the request shrinks and starts again.
            const std::int64_t bytes = n * static_cast<std::int64_t>(sizeof(TDataPoint));
            AfxMessageBox(
                StrPrintf("The Curve No. %d. Allocation for %s Bytes faled.\n(%d Curves, %s Points on each.)",
                          curve + 1, formatThousands(static_cast<std::uint64_t>(bytes), '.').c_str(),
                          nCountOfCurves, formatThousands(static_cast<std::uint64_t>(n), '.').c_str()),
                MB_OK | MB_ICONERROR);
            if (bytes < kSmallestHalvedRequest) {
                // Nothing is ended here: the arrays that exist keep their points for saving.
                AfxMessageBox("Out of memory", MB_OK | MB_ICONERROR);
                m_nCountOfCurves = -1;  // so that the same request is made again next time
                return false;
            }
            m_nPointsPerCurve = static_cast<int>(static_cast<unsigned>(m_nPointsPerCurve) >> 1);
            reduced = true;
            curve = -1;
            continue;
        }
        m_nCount[curve] = 0;
        retired.push_back(Replace(curve, std::move(array), static_cast<int>(n), owner));
    }
    giveBack();
    if (reduced)
        AfxMessageBox(
            StrPrintf("Due to the lack of memory, the maximum number of measurements is reduced to %s.",
                      formatThousands(static_cast<std::uint64_t>(m_nPointsPerCurve), '.').c_str()),
            MB_OK);
    return true;
}

int CDataManager::AddPointGrowing(int curve, double x, double y, ICurveStoreOwner* owner) {
    assert(plat::IsUiThread() && "the chart draws from these arrays on the UI thread");
    if (!IsCurve(curve)) return BAD_CURVE;
    const auto i = static_cast<std::size_t>(curve);
    if (!m_pData[i]) {
        Array array = Allocate(m_nPointsPerCurve);
        if (!array) return OUT_OF_MEMORY;
        m_nCount[i] = 0;
        Free(Replace(curve, std::move(array), m_nPointsPerCurve, owner));
    }
    if (m_nCount[i] == m_nAllocated[i]) {
        const std::int64_t size = 2 * static_cast<std::int64_t>(m_nAllocated[i]);
        Array array = Allocate(size);
        if (!array) return OUT_OF_MEMORY;
        const auto count = static_cast<std::size_t>(m_nCount[i]);
        std::memcpy(static_cast<void*>(array.get()), m_pData[i].get(), count * sizeof(TDataPoint));
        Free(Replace(curve, std::move(array), static_cast<int>(size), owner));
    }
    m_pData[i].get()[m_nCount[i]] = {x, y};
    Widen(curve, x, y);
    return ++m_nCount[i];
}

bool CDataManager::resetCurve(int curve) {
    if (!IsCurve(curve)) return false;
    m_nCount[curve] = 0;
    return true;
}

bool CDataManager::RemoveLastPoint(int curve) {
    if (!IsCurve(curve) || m_nCount[curve] == 0) return false;
    --m_nCount[curve];
    // Only the newest point's is kept: a second one taken back leaves the extent a little wide.
    if (m_bPreviousExtentKnown[curve]) m_extent[curve] = m_previousExtent[curve];
    m_bPreviousExtentKnown[curve] = false;
    return true;
}

bool CDataManager::GetExtent(int curve, Extent* extent) const {
    if (!IsCurve(curve) || m_nCount[curve] == 0 || !extent) return false;
    *extent = m_extent[curve];
    return true;
}

int CDataManager::getCount(int curve) const {
    if (!IsCurve(curve) || m_nCount[curve] == 0) return 0;
    return m_bLastIndexMode ? m_nCount[curve] - 1 : m_nCount[curve];
}

double CDataManager::getAbsoluteXMin() const {
    double result = std::numeric_limits<double>::max();
    for (int curve = 0; curve < std::min(m_nCountOfCurves, CURVES); ++curve)
        if (m_pData[curve] && m_nCount[curve] > 0) result = std::min(result, m_pData[curve].get()[0].x);
    return result;
}

double CDataManager::getAbsoluteXMax() const {
    // The newest point of each curve that holds any: an emptied curve has no x to offer.
    double result = std::numeric_limits<double>::lowest();
    for (int curve = 0; curve < std::min(m_nCountOfCurves, CURVES); ++curve)
        if (m_pData[curve] && m_nCount[curve] > 0)
            result = std::max(result, m_pData[curve].get()[m_nCount[curve] - 1].x);
    return result;
}

std::string CDataManager::formatThousands(std::uint64_t value, char separator) {
    std::string text = std::to_string(value);
    for (int pos = static_cast<int>(text.size()) - 3; pos > 0; pos -= 3)
        text.insert(static_cast<std::size_t>(pos), 1, separator);
    return text;
}

const TDataPoint* CDataManager::Data(int curve) const {
    return IsCurve(curve) ? m_pData[curve].get() : nullptr;
}

int CDataManager::Allocated(int curve) const {
    return IsCurve(curve) ? m_nAllocated[curve] : 0;
}

std::size_t CDataManager::AllocatedBytes() const {
    std::size_t bytes = 0;
    for (int size : m_nAllocated) bytes += static_cast<std::size_t>(size) * sizeof(TDataPoint);
    return bytes;
}
