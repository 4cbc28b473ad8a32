#pragma once
// Simulated sensors on pseudo-terminals and, over the real link and port code, the set-up windows
// that take part in a port search: the connection page, the start-up dialog (of the test's own
// class, when it watches the dialog) and the diagnosis pane, registered with the link as the
// program registers them. The link's port manager runs once the rig has started.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gdi/Rect.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "setup/DlgDiagnostic.h"
#include "setup/DlgSensorConnection.h"
#include "setup/DlgStartUp.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/setup/SetupTestFrame.h"
#include "tools/sensor-sim/SensorSim.h"

template <class StartUpDialog = CDlgStartUp>
class CSetupLinkRig {
public:
    struct Windows {
        CRect pageRect;
        // The diagnosis pane as a window, and the frame's multi-sensor groups taken from it.
        bool diagnosisWindow = false;
    };

    // Starts the sensors added to sim, then the windows and the link's port manager.
    void StartRig(const Windows& windows) {
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        frame = std::make_unique<CSetupTestFrame>(*host, host.get());
        page = std::make_unique<CDlgSensorConnection>(*frame);
        dialog = std::make_unique<StartUpDialog>(*frame);
        diagnosis = std::make_unique<CDlgDiagnostic>(*frame);
        diagnosis->FillSystemPortList();
        frame->page = page.get();
        ASSERT_TRUE(page->CreatePage(nullptr, windows.pageRect));
        if (windows.diagnosisWindow) {
            frame->diagnosis = diagnosis.get();
            ASSERT_TRUE(diagnosis->CreatePane(nullptr));
        }
        ASSERT_TRUE(dialog->CreateDlg());
        CLinkServices s = services.Services();
        s.pConnectionPane = page.get();
        s.pStartUpDialog = dialog.get();
        s.pDiagnosisPane = diagnosis.get();
        host->COM_SetServices(s);
        host->COM_CreatePortMan(host->GetSafeHwnd());
    }
    // The connection page's row of a simulated port, -1 when it is not listed.
    int RowOf(int simPort) {
        const std::string com = sim.Port(simPort).ComName() + " ";
        for (int r = 0; r < page->List().GetItemCount(); ++r)
            if (host->COM_SplitPortDisplayName(page->List().GetItemText(r, 0)).rfind(com, 0) == 0) return r;
        return -1;
    }

    sensorsim::CSensorSim sim;
    linktest::CLinkTestServices services;
    std::unique_ptr<CLinkHost> host;
    std::unique_ptr<CSetupTestFrame> frame;
    std::unique_ptr<CDlgSensorConnection> page;
    std::unique_ptr<StartUpDialog> dialog;
    std::unique_ptr<CDlgDiagnostic> diagnosis;
};
