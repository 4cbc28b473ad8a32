#pragma once
// The output settings as one stored block of 60 bytes: the text format of the ".csv" files, the
// automatic storage of values, IO/NIO results and diagrams, the diagram capture size and the
// switches of the file header. Written and read field by field (little-endian); the reserved bytes
// are 0 in records made here and kept as read otherwise, since the check sums count them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The diagram's automatic storage: each diagram under a name of its own, or every diagram under
// the same name.
constexpr int DOCU_AUTO_STORAGE_DM_AUTO_INDEXED = 1;
constexpr int DOCU_AUTO_STORAGE_DM_CONST_FILE_NAME = 2;
// Whether a diagram storage mode stores the diagram at all.
constexpr bool IsDiagramAutoStored(int mode) {
    return mode == DOCU_AUTO_STORAGE_DM_AUTO_INDEXED || mode == DOCU_AUTO_STORAGE_DM_CONST_FILE_NAME;
}

struct DocumentationStruct {
    static constexpr std::size_t SIZE = 60;
    static constexpr std::size_t CHECK_OFFSET = 48;

    struct AutoStorage {
        std::int32_t iSelected = 0;  // 0 none, 1 all runs into one file, 2 each run into its own
        std::uint8_t bShowNotice = 0;
    };

    struct AutoStorageDM {
        // 0 none, DOCU_AUTO_STORAGE_DM_AUTO_INDEXED or DOCU_AUTO_STORAGE_DM_CONST_FILE_NAME
        std::int32_t iSelected = 0;
    };

    std::int32_t iLineEnd = 0;           // 0 CR LF, 1 LF CR, 2 CR, 3 LF
    std::int32_t iColumnSeparator = 0;   // 0 TAB, 1 ";", 2 ",", 3 ".", 4 blank
    std::int32_t iDecimalSeparator = 0;  // 0 ",", 1 "."
    AutoStorage sAutoStorageMW;
    AutoStorage sAutoStorageIONIO;
    AutoStorageDM sAutoStorageDM;
    std::int32_t iDiagramSize = 0;  // 0 max, 1 normal, 2 min, 3 window
    std::uint8_t bHeadline = 0;
    std::uint8_t bAddress = 0;
    std::uint8_t bUncertainty = 0;
    std::uint8_t bUncertaintySaved = 0;
    std::uint8_t bComment = 0;
    std::uint8_t bDateTime = 0;
    std::uint8_t bPhysUnit = 0;
    std::uint8_t bHiddenHeadline = 0;
    std::uint8_t bHiddenAddress = 0;
    std::uint8_t bHiddenUncertainty = 0;
    std::uint8_t bHiddenComment = 0;
    std::array<std::uint8_t, 3> reserved17{};
    std::array<std::uint8_t, 3> reserved25{};
    std::uint8_t reserved47 = 0;
    std::uint32_t uCheckSize = 0;
    std::uint32_t uCheckSum = 0;
    std::uint32_t uCheckWeightedSum = 0;

    std::array<std::uint8_t, SIZE> ToBytes() const;
    // The block with fresh check fields, as the settings save writes it; the held fields follow.
    std::array<std::uint8_t, SIZE> ToCheckedBytes();
    // Nothing unless the block is exactly SIZE bytes long.
    static std::optional<DocumentationStruct> FromBytes(std::span<const std::uint8_t> block);
    bool CheckFieldsValid() const;
};
