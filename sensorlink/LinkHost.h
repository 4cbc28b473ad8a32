#pragma once
// A window of the link's own: it receives the port's data and event messages and runs the link's
// timer steps. The main frame hosts its link itself; a CLinkHost is the link on its own, as the
// link's tests and benchmarks use it.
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
};
