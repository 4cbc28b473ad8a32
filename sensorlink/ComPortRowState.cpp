// The connection pane's row of a port that is activated or released: its state text and serial
// number, the entry's state, and for an activation the sensor record the connection runs on.
#include <algorithm>

#include "sensorlink/ComPort.h"
#include "sensorlink/LinkServices.h"
#include "sensorlink/PortEntry.h"

namespace {

constexpr int TEXT_ACTIVE = 125;
constexpr int TEXT_AVAILABLE = 126;
constexpr int COLUMN_NAME = 0;
constexpr int COLUMN_SERIAL = 4;
constexpr int COLUMN_STATE = 6;

}  // namespace

// Changes one row only: the given row (its name read from the list, the scan starting there), or
// else the first row whose name matches. Mode 1 marks it active with its serial and sensor record;
// mode 2 marks it available with its serial; mode 0 marks it available and leaves the serial text
// as is.
bool CComPort::COM_FillPortListTexts(int row, std::string name, int mode) {
    ILinkConnectionPane* pane = m_services.pConnectionPane;
    if (!pane) return true;
    ILinkPortList& list = pane->PortList();
    // Capped at PORT_ENTRIES so that each row scanned indexes a port entry.
    const int rows = std::min(list.GetItemCount(), PORT_ENTRIES);
    if (row >= 0) name = COM_SplitPortDisplayName(list.GetItemText(row, COLUMN_NAME));
    for (int i = row < 0 ? 0 : row; i < rows; ++i) {
        const bool match = i == row || COM_SplitPortDisplayName(list.GetItemText(i, COLUMN_NAME)) == name;
        if (!match) {
            // Activating under the closed-port status text stops at the first row that differs, so
            // no row is marked.
            if (mode == 1 && name == m_strPortStatus) return true;
            continue;
        }
        if (mode < 0 || mode > 2) return false;
        PORTENTRY& entry = m_aPortEntry[i];
        if (mode != 0) {
            const bool interfaceRow = InterfaceGroupOfRow(list, i) >= 0;
            list.SetItemText(i, COLUMN_SERIAL, PortEntrySerialText(entry, interfaceRow));
        }
        list.SetItemText(i, COLUMN_STATE, LoadText(mode == 1 ? TEXT_ACTIVE : TEXT_AVAILABLE));
        entry.nState = mode == 1 ? PORT_STATE_ACTIVE : PORT_STATE_AVAILABLE;
        if (mode == 1) {
            const int slot = std::clamp(m_nActivationSlot, 0, SENSORS - 1);
            COM_CopySensorRecord(m_aSensor[slot], entry.sSensor);
            if (m_services.pDisplays) m_services.pDisplays->UpdateChannelTables(slot, 1, &m_aSensor[slot]);
            // Rotates the slot between grouped ports: with 3 active, slot 2 gives (2+1)%3 = 0.
            if (m_nCountActivePorts >= 2)
                m_nActivationSlot = (slot + 1) % std::min(m_nCountActivePorts, SENSORS);
        }
        return true;
    }
    return true;
}

// Any other rate leaves target unchanged, so COM_ActivatePort keeps the rate it had.
bool CComPort::COM_TakeKnownBaudrate(int baud, int* target) {
    if (baud != 115200 && baud != 230400) return false;
    if (target) *target = baud;
    return true;
}
