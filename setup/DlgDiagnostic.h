#pragma once
// The diagnosis pane: four buttons that send single protocol frames to the connected sensor by hand
// (the long-status request, an acknowledgement, a negative acknowledgement, the restart command).
// Besides, the part the program uses while the pane stays hidden: the list of the system's serial
// ports in alphabetical order (entry i of the list is entry i of the link's port table) and the
// detection of multi-sensor devices among the ports a search found.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogWnd.h"
#include "sensorlink/LinkServices.h"
#include "sensorlink/MasterSlaveDetector.h"
#include "sensorlink/SensorLink.h"

class ISetupFrame;

class CDlgDiagnostic : public CDialog, public ILinkDiagnosisPane {
public:
    static constexpr UINT IDD = 139;
    static constexpr UINT IDC_SYSTEM_PORTS = 1042;
    static constexpr UINT IDC_PORTS_LABEL = 1043;
    static constexpr UINT IDC_HIDDEN_DEFAULT = 1347;
    static constexpr UINT IDC_FRAME = 1087;
    static constexpr UINT IDC_READ_STATUS_LONG = 1089;
    static constexpr UINT IDC_ACK = 1090;
    static constexpr UINT IDC_NACK = 1091;
    static constexpr UINT IDC_RESTART_SENSOR = 1093;
    static constexpr UINT IDC_OUTPUT = 1349;

    explicit CDlgDiagnostic(ISetupFrame& frame);
    ~CDlgDiagnostic() override;

    // The pane as a hidden child of the view.
    BOOL CreatePane(CWnd* view);
    // The frame of the pane: its title in the current language; false when the text is missing.
    BOOL UpdateLanguage();
    // Sizes the pane to the view and its frame to the pane.
    void LayoutControls();
    // Sends the frame of a button to the connected sensor; without an open port the user is told.
    void SendFrame(ISensorLink::DiagnosticFrame frame);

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
    void GetMultiportGroupPortNames(std::vector<std::vector<std::string>>& groups) const {
        m_detector.GetGroupPortNames(groups);
    }
    const CMasterSlaveDetector& Detector() const { return m_detector; }

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    ISetupFrame& m_frame;
    bool m_bLayingOut = false;
    CComboBox m_systemPorts;
    CMasterSlaveDetector m_detector;
};
