/*
 * Dialog helpers for the port manager: the configured baud rate as text from a table of string
 * resources, and a combo box filled from a fresh port enumeration with one entry selected.
 */
#include "ports/PortManGui.h"

#include "platform/StringTable.h"
#include "platform/ui/ComboBox.h"
#include "ports/PortDetailList.h"
#include "ports/PortEnumeration.h"
#include "ports/StringHistory.h"

namespace {

struct BaudrateRow {
    DWORD rate;
    UINT id;
};

// Searched in this order.
constexpr BaudrateRow g_aBaudrateNames[] = {
    {110, 13100},    {300, 13112},    {600, 13117},    {1200, 13102},   {2400, 13109},   {4800, 13115},
    {7200, 13118},   {9600, 13120},   {14400, 13104},  {19200, 13107},  {38400, 13113},  {57600, 13116},
    {115200, 13101}, {230400, 13108}, {460800, 13114}, {921600, 13119}, {125000, 13103}, {172800, 13106},
    {250000, 13110}, {256000, 13111}, {500000, 13155},
};

}  // namespace

// The first row whose rate equals the configured one gives its resource text, which is empty if
// the string does not load; a rate not in the table, such as 12345, comes back as "12345".
std::string CPortManGui::GetBaudrateText() const {
    for (const auto& row : g_aBaudrateNames)
        if (row.rate == m_dcb.BaudRate) return plat::LoadStringOrEmpty(row.id);
    return std::to_string(static_cast<int>(m_dcb.BaudRate));
}

void CPortManGui::FillPortCombo(CComboBox* combo, const std::string& nameToSelect, bool reset) {
    if (!combo) return;
    EnumerateAllPorts();
    FillComboFromList(combo, reset);
    // A name that resolves to no listed entry makes FindStringExact return -1, and SetCurSel(-1)
    // then clears the selection.
    combo->SetCurSel(combo->FindStringExact(-1, DetectedPortList().GetCanonicalName(nameToSelect)));
}

void CPortManGui::FillComboFromList(CComboBox* combo, bool reset) {
    if (reset) combo->ResetContent();
    CPortDetailList& list = DetectedPortList();
    for (const CPortDetailsEx& r : list.Snapshot())
        if (r.m_bPresent && r.m_dwType != 0 && HiddenPortList().FindContained(r.m_strName) < 0)
            combo->AddString(r.m_strName);
    combo->SelectString(-1, list.GetSelectionText());
}
