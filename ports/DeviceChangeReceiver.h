// The port manager's own message target for device changes: it receives WM_DEVICECHANGE from the
// device watcher and passes arrivals and removals on to its port manager, and it receives the
// lending messages of other programs (and of the other managers of this one).
#pragma once

#include "platform/MsgWnd.h"

class CPortMan;

class CDeviceChangeReceiver : public CMsgWnd {
public:
    explicit CDeviceChangeReceiver(CPortMan* owner);
    ~CDeviceChangeReceiver() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // From here on nothing is passed on.
    void OnClose() { m_bClosing = true; }

    // Arrival and removals with a record, while not closing: the port manager's answer; else 0.
    LRESULT OnDeviceChange(WPARAM event, LPARAM data);
    // Query and Return: passed on unless closing or sent by this window itself; Reply: unless
    // closing.
    LRESULT OnQueryMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnReturnMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnReplyMessage(WPARAM wParam, LPARAM lParam);

private:
    CPortMan* const m_pOwner;
    bool m_bClosing = false;
};
