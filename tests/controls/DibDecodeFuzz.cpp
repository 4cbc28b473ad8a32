// Fuzz target for the bitmap-file reader: any bytes as a ".bmp" file. Besides not crashing, reading
// past the input or allocating without bound, a decoded picture has the size its header gave.
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/print/DibFile.h"
#include "tests/support/FuzzTarget.h"

namespace dib_decode_fuzz {

TRQK_FUZZ_TARGET(dib_decode) {
    const auto image = DecodeDib(std::span<const std::uint8_t>(data, size));
    if (image) {
        if (image->width < 1 || image->height < 1 || image->width > kMaxDibSide ||
            image->height > kMaxDibSide ||
            image->pixels.size() !=
                static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height))
            __builtin_trap();
    }
    return 0;
}

}  // namespace dib_decode_fuzz
