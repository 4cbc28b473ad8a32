// A fuzz target: TRQK_FUZZ_TARGET(name) { ... } defines what one input is run through. In a libFuzzer
// binary (TRQK_FUZZ_BINARY) that is the fuzzer's entry point; otherwise the target is registered by
// its name with the program that replays every target's corpus as an ordinary test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzsupport {

using Target = int (*)(const std::uint8_t* data, std::size_t size);
// Known to the replaying program under name; true.
bool Register(const char* name, Target target);

// A broken contract ends the run as a crash would, so the fuzzer keeps the input.
inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// The input as the receptions of a peer: each a length byte (1 to 256 bytes, at most maxBlock)
// followed by that many bytes (fewer at the end of the input).
inline std::vector<std::string> Receptions(const std::uint8_t* data, std::size_t size, std::size_t maxBlock) {
    std::vector<std::string> blocks;
    for (std::size_t i = 0; i < size;) {
        std::size_t length = data[i] + std::size_t{1};
        if (length > maxBlock) length = maxBlock;
        ++i;
        if (length > size - i) length = size - i;
        blocks.emplace_back(reinterpret_cast<const char*>(data + i), length);
        i += length;
    }
    return blocks;
}

}  // namespace fuzzsupport

#ifdef TRQK_FUZZ_BINARY
#define TRQK_FUZZ_TARGET(name) \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define TRQK_FUZZ_TARGET(name)                                                \
    static int FuzzTarget_##name(const std::uint8_t* data, std::size_t size); \
    [[maybe_unused]] static const bool kFuzzTargetRegistered_##name =         \
        fuzzsupport::Register(#name, FuzzTarget_##name);                      \
    static int FuzzTarget_##name(const std::uint8_t* data, std::size_t size)
#endif
