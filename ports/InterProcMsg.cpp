/*
 * Derives the Query, Reply and Return message names from one identifier and posts them through a
 * process messenger bound to a single window. ConnectWindow replaces that messenger, and each post
 * first checks that the window it is given is the connected one. The free functions give the
 * message numbers for the shared lending identifier, each registered once per program.
 */
#include "ports/InterProcMsg.h"

#include "platform/MsgWnd.h"
#include "platform/devices/ProcessMessenger.h"

const char* const kLendingIdentifier = "C3D3BC02-282A-4A98-9BA5-DC1DD196CE22";

namespace {
std::string QueryName(const std::string& id) {
    return "Query_" + id;
}
std::string ReplyName(const std::string& id) {
    return "Reply_" + id;
}
std::string ReturnName(const std::string& id) {
    return "Return_" + id;
}
}  // namespace

CInterProcMsg::CInterProcMsg(const std::string& identifier)
    : m_strIdentifier(identifier),
      m_nQueryMsg(RegisterWindowMessage(QueryName(identifier))),
      m_nReplyMsg(RegisterWindowMessage(ReplyName(identifier))),
      m_nReturnMsg(RegisterWindowMessage(ReturnName(identifier))) {}

CInterProcMsg::~CInterProcMsg() = default;

bool CInterProcMsg::ConnectWindow(HWND window) {
    // The old messenger is dropped first, so a null window or a failed open leaves none, and every
    // later post returns false.
    m_pMessenger.reset();
    if (!window) return false;
    // All lending windows of all programs meet in one channel named by the identifier.
    m_pMessenger = std::make_unique<plat::CProcessMessenger>(
        window, m_strIdentifier,
        std::vector<std::string>{QueryName(m_strIdentifier), ReplyName(m_strIdentifier),
                                 ReturnName(m_strIdentifier)});
    // The messenger is kept only when its channel opened.
    if (m_pMessenger->IsOpen()) return true;
    m_pMessenger.reset();
    return false;
}

bool CInterProcMsg::IsFrom(HWND ownWindow) const {
    // False with no messenger, with a null window, or with any window other than the connected
    // one.
    return m_pMessenger && ownWindow && m_pMessenger->Window() == ownWindow;
}

bool CInterProcMsg::PostReturn(HWND ownWindow) {
    // Return carries no value (0); receivers learn from the shared buffer which port came back.
    return IsFrom(ownWindow) && m_pMessenger->Broadcast(ReturnName(m_strIdentifier), 0);
}

bool CInterProcMsg::PostReply(HWND askingWindow, HWND ownWindow, LPARAM value) {
    return IsFrom(ownWindow) && m_pMessenger->Send(askingWindow, ReplyName(m_strIdentifier), value);
}

bool CInterProcMsg::PostQuery(HWND ownWindow, LPARAM value) {
    return IsFrom(ownWindow) && m_pMessenger->Broadcast(QueryName(m_strIdentifier), value);
}

UINT LendQueryMessage() {
    // A function-local static, registered on the first call and reused after that.
    static const UINT number = RegisterWindowMessage(QueryName(kLendingIdentifier));
    return number;
}

UINT LendReplyMessage() {
    static const UINT number = RegisterWindowMessage(ReplyName(kLendingIdentifier));
    return number;
}

UINT LendReturnMessage() {
    static const UINT number = RegisterWindowMessage(ReturnName(kLendingIdentifier));
    return number;
}
