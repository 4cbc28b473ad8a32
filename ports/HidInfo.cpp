/*
 * Builds capability records from a device's report summary, and fills and clears the per-device
 * HID record that the enumeration keeps.
 */
#include "ports/HidInfo.h"

#include <algorithm>

HIDP_CAPS CapsFromDescriptor(std::uint16_t usagePage, std::uint16_t usage,
                             const plat::HidReportSummary& reports) {
    HIDP_CAPS caps;
    caps.UsagePage = usagePage;
    caps.Usage = usage;
    caps.InputReportByteLength = reports.inputLength;
    caps.OutputReportByteLength = reports.outputLength;
    caps.FeatureReportByteLength = reports.featureLength;
    caps.NumberLinkCollectionNodes =
        static_cast<std::uint16_t>(std::min<std::size_t>(reports.collections.size(), 0xFFFF));
    return caps;
}

void CHidInfo::Reset() {
    m_attributes = HIDD_ATTRIBUTES{};
    m_caps = HIDP_CAPS{};
    m_strSerial.clear();
    m_strProduct.clear();
    m_strDisplayName.clear();
    m_strInterfaceNumber.clear();
    m_collections.reset();
    m_bNotYetClaimed = true;
    m_bCapsValid = false;
    m_bAttributesValid = false;
    m_dwTypeCode = 0;
}

bool CHidInfo::Read(const plat::HidDeviceInfo& device) {
    // Earlier collections are dropped first, so a device without a report summary ends with its
    // attributes recorded, no collections held, and a false result.
    FreePreparsedData();
    m_attributes.VendorID = device.vendorId;
    m_attributes.ProductID = device.productId;
    m_attributes.VersionNumber = device.versionNumber;
    m_bAttributesValid = true;
    if (!device.reports) return false;
    m_collections = device.reports->collections;
    m_caps = CapsFromDescriptor(device.usagePage, device.usage, *device.reports);
    m_bCapsValid = true;
    return true;
}

bool CHidInfo::HasVendorCollection() const {
    if (!m_collections) return true;
    // Only the first NumberLinkCollectionNodes entries are searched, and never past the end of the
    // held vector.
    const std::size_t nodes = std::min<std::size_t>(m_caps.NumberLinkCollectionNodes, m_collections->size());
    return std::any_of(
        m_collections->begin(), m_collections->begin() + static_cast<std::ptrdiff_t>(nodes),
        [](const plat::HidCollectionUsage& c) { return c.usagePage == 0xFF66 && c.usage == 1; });
}
