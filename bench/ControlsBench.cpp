// The steps of a chart printout that touch every pixel: turning a 1600 x 900 chart bitmap by a
// quarter (and, for comparison, by an odd angle) and decoding a 32-bit ".bmp" file of that size.
// Baseline in the same run: copying the same pixels once. A quarter turn should cost a small multiple
// of the copy; the decoder a small multiple of it too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "controls/ImageRotator.h"
#include "controls/print/DibFile.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;

const std::vector<std::uint32_t>& Pixels() {
    static const std::vector<std::uint32_t> pixels = [] {
        std::vector<std::uint32_t> p(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
        return p;
    }();
    return pixels;
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BM_CopyPixels(benchmark::State& state) {
    const auto& src = Pixels();
    std::vector<std::uint32_t> dest(src.size());
    for (auto _ : state) {
        C32BitImageProcessor copy;
        copy.ProcessPixels(src.data(), CSize(kWidth, kHeight), dest.data(), CSize(kWidth, kHeight));
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(src.size()));
}
BENCHMARK(BM_CopyPixels);

void BM_Rotate(benchmark::State& state) {
    const auto& src = Pixels();
    CImageRotator rotator(static_cast<int>(state.range(0)), FALSE);
    const CSize destSize = rotator.CalcDestSize(CSize(kWidth, kHeight));
    std::vector<std::uint32_t> dest(static_cast<std::size_t>(destSize.cx) * destSize.cy);
    for (auto _ : state) {
        rotator.ProcessPixels(src.data(), CSize(kWidth, kHeight), dest.data(), destSize);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(src.size()));
}
BENCHMARK(BM_Rotate)->Arg(270)->Arg(30);

void BM_DecodeBmp(benchmark::State& state) {
    std::vector<std::uint8_t> file = {'B', 'M'};
    Put32(file, 54 + kWidth * kHeight * 4);
    Put32(file, 0);
    Put32(file, 54);
    for (std::uint32_t v : {40u, static_cast<std::uint32_t>(kWidth), static_cast<std::uint32_t>(kHeight)})
        Put32(file, v);
    file.insert(file.end(), {1, 0, 32, 0});
    for (int i = 0; i < 6; ++i) Put32(file, 0);
    for (std::uint32_t p : Pixels()) Put32(file, p);
    for (auto _ : state) {
        auto image = DecodeDib(file);
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Pixels().size()));
}
BENCHMARK(BM_DecodeBmp);

}  // namespace
