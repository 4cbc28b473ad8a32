#pragma once
// The window the link lives in: it receives the port's data and event messages and runs the
// link's timer steps. The main frame embeds one (or derives from it) and registers its services;
// until then, and in tests, it stands on its own.
//
// Data message 2000 sets the data-received flag and hands the bytes to COM_OnReceive; event message
// 2200 goes to COM_OnPortEvent (2101 + n and 2301 + n likewise for port n of a multi-sensor
// interface). Every timer of this window is killed first and then dispatched.

#include "platform/MsgWnd.h"
#include "sensorlink/ComPort.h"

class CLinkHost : public CMsgWnd, public CComPort {
public:
    CLinkHost();
    ~CLinkHost() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;

    // Runs the link step of a timer of this window (already killed); false for an id that is no
    // link step.
    bool OnLinkTimer(UINT_PTR nIDEvent);

    // Set by every data message; the polling tick reads and clears it.
    bool IsDataReceived() const { return m_bDataReceived; }
    void SetDataReceived(bool received) { m_bDataReceived = received; }

private:
    void OnNewBaudrateChosen();

    bool m_bDataReceived = false;
};
