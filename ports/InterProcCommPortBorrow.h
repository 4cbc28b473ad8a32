// A port manager's side of lending ports between programs. As holder it reads which port is
// wanted and grants it with a Reply; as borrower it asks for a port, takes note of the Reply to its
// own question, and gives the port back with a Return when its manager closes. The port name
// travels in the shared buffer as UTF-16LE characters ending in a zero character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/Sync.h"
#include "ports/InterProcMsg.h"
#include "ports/SharedNameBuffer.h"

class CInterProcCommPortBorrow : public CInterProcMsg {
public:
    CInterProcCommPortBorrow();
    ~CInterProcCommPortBorrow() override;

    static constexpr std::size_t kBufferSize = 1024;

    // The manager's lending window: the messages reach it, and go out from it, from now on.
    void AttachWindow(HWND window);
    HWND OwnWindow() const { return m_hOwnWindow; }

    // The name in the shared buffer (empty when there is none).
    std::string ReadPortName();
    // Writes the name and broadcasts Return from window.
    bool SendReturn(HWND window, const std::string& name);
    // Gives back the port borrowed, if any, and forgets it.
    void ReturnBorrowed();
    // Grants the asking window its port.
    bool Reply(HWND askingWindow, LPARAM value);

    // Borrower: writes the name and broadcasts Query. False when it could not be sent.
    bool AskForPort(const std::string& name);
    // Borrower: whether a Reply carrying value answers the question asked, which it then closes.
    bool TakeReply(LPARAM value);
    // Borrower: the port is granted under name.
    void OnReplyReceived(const std::string& name);
    const std::string& BorrowedName() const { return m_strBorrowed; }
    CEvent& ReplyEvent() { return m_replyEvent; }

private:
    bool WritePortName(const std::string& name);

    CSharedNameBuffer m_sharedBuffer;
    const std::size_t m_nReadSize = kBufferSize;
    std::string m_strBorrowed;
    CEvent m_replyEvent{true, false};
    HWND m_hOwnWindow = nullptr;
    std::optional<LPARAM> m_pendingQuery;
};

// The name as the shared buffer holds it: UTF-16LE and a zero character, cut to fit size bytes.
std::basic_string<BYTE> EncodePortName(const std::string& utf8, std::size_t size);
// The name up to the first zero character of UTF-16LE bytes, as UTF-8.
std::string DecodePortName(const BYTE* bytes, std::size_t size);
