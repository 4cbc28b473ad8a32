// What the enumeration learns of one HID device: its attributes, its report capabilities and
// collections, its texts, and which HID port class took it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/HidApi.h"

struct HIDD_ATTRIBUTES {
    std::uint32_t Size = 12;
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    std::uint16_t VersionNumber = 0;
};

struct HIDP_CAPS {
    std::uint16_t Usage = 0;
    std::uint16_t UsagePage = 0;
    std::uint16_t InputReportByteLength = 0;
    std::uint16_t OutputReportByteLength = 0;
    std::uint16_t FeatureReportByteLength = 0;
    std::uint16_t NumberLinkCollectionNodes = 0;
};

// The capabilities of a device as its report descriptor gives them.
HIDP_CAPS CapsFromDescriptor(std::uint16_t usagePage, std::uint16_t usage,
                             const plat::HidReportSummary& reports);

class CHidInfo {
public:
    CHidInfo() { Reset(); }

    void Reset();
    // Takes over what the device list says of the device; true only when its attributes, its
    // capabilities and its collections could all be read.
    bool Read(const plat::HidDeviceInfo& device);
    void FreePreparsedData() { m_collections.reset(); }
    // No collections held counts as having the vendor collection.
    bool HasVendorCollection() const;

    HIDD_ATTRIBUTES m_attributes;
    HIDP_CAPS m_caps;
    // The link collections (usage page, usage), while held.
    std::optional<std::vector<plat::HidCollectionUsage>> m_collections;
    bool m_bCapsValid = false;
    bool m_bAttributesValid = false;
    std::string m_strSerial;
    std::string m_strProduct;
    std::string m_strDisplayName;
    std::string m_strInterfaceNumber;
    std::string m_strIndexedString;
    bool m_bNotYetClaimed = true;
    std::uint32_t m_dwTypeCode = 0;
};
