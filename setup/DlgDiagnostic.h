#pragma once
// The diagnosis pane's part that the program uses while the pane stays hidden: the list of the
// system's serial ports in alphabetical order (entry i of the list is entry i of the link's port
// table) and the detection of multi-sensor devices among the ports a search found.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ComboBox.h"
#include "sensorlink/LinkServices.h"
#include "sensorlink/MasterSlaveDetector.h"

class ISetupFrame;

class CDlgDiagnostic : public ILinkDiagnosisPane {
public:
    static constexpr UINT IDC_SYSTEM_PORTS = 1042;

    explicit CDlgDiagnostic(ISetupFrame& frame);
    ~CDlgDiagnostic() override;

    // The hidden list of the system's ports.
    CComboBox& SystemPortList() { return m_systemPorts; }
    // Enumerates the system's ports into the list, in alphabetical order.
    void FillSystemPortList();

    // Groups the available and active ports of the last search by their devices; with at least one
    // such port the frame's timer 14 then connects the sensors.
    void DetectMultiportDevices() override;
    bool HasMultiportGroups() const override { return m_detector.HasGroups(); }
    int MultiportGroupCount() const override;
    // The entry's port is the leader or a member of a group.
    bool IsPortGrouped(int entry) const override;
    bool IsPortGrouped(std::string_view portName) const;
    void GetMultiportGroups(std::vector<std::string>& groups) const { m_detector.GetGroups(groups); }
    const CMasterSlaveDetector& Detector() const { return m_detector; }

private:
    ISetupFrame& m_frame;
    CComboBox m_systemPorts;
    CMasterSlaveDetector m_detector;
};
