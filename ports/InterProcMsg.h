// The three messages by which programs built on this port library lend each other a port: Query
// (wanted: the port named in the shared buffer), Reply (closed and granted) and Return (given back),
// each named by its word and the one identifier all such programs share. They travel between the
// programs of the current user on this machine; a broadcast reaches every lending window, the
// sender's own included, and each message carries its sender, to whom a Reply can be addressed.
#pragma once

#include <memory>
#include <string>

#include "platform/WinTypes.h"

namespace plat {
class CProcessMessenger;
}

// The identifier every program and every port manager uses.
extern const char* const kLendingIdentifier;  // "C3D3BC02-282A-4A98-9BA5-DC1DD196CE22"

class CInterProcMsg {
public:
    explicit CInterProcMsg(const std::string& identifier);
    virtual ~CInterProcMsg();
    CInterProcMsg(const CInterProcMsg&) = delete;
    CInterProcMsg& operator=(const CInterProcMsg&) = delete;

    UINT QueryMessage() const { return m_nQueryMsg; }
    UINT ReplyMessage() const { return m_nReplyMsg; }
    UINT ReturnMessage() const { return m_nReturnMsg; }

    // Broadcasts Return from the own window.
    bool PostReturn(HWND ownWindow);
    // Sends Reply, carrying value, from the own window to the asking window.
    bool PostReply(HWND askingWindow, HWND ownWindow, LPARAM value);
    // Broadcasts Query, carrying value, from the own window.
    bool PostQuery(HWND ownWindow, LPARAM value);

protected:
    // The messages reach window from now on; false when the way between programs cannot be set up.
    bool ConnectWindow(HWND window);

    const std::string m_strIdentifier;
    const UINT m_nQueryMsg;
    const UINT m_nReplyMsg;
    const UINT m_nReturnMsg;

private:
    bool IsFrom(HWND ownWindow) const;

    std::unique_ptr<plat::CProcessMessenger> m_pMessenger;
};

// The message numbers in this program, for the lending window's dispatch.
UINT LendQueryMessage();
UINT LendReplyMessage();
UINT LendReturnMessage();
