// Window messages between the programs of the current user on this machine, in place of messages
// registered by name and broadcast to every window. Each endpoint is a datagram socket in a private
// folder of the user's runtime folder, one folder per channel; a broadcast goes to every endpoint
// of the channel, the sender's own included.
//
// What arrives is posted to the endpoint's window as the message that RegisterWindowMessage gives
// its name, with the sender in wParam and the sender's value in lParam. The sender is a handle that
// Send() accepts: the own window for a message this endpoint sent itself, the window of another
// endpoint of this program, or a handle that stands for an endpoint of another program. Only
// datagrams of the same user, and only the names the endpoint was made for, are passed on.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/UniqueFd.h"
#include "platform/WinTypes.h"

namespace plat {

class CProcessMessenger {
public:
    CProcessMessenger(HWND window, const std::string& channel, std::vector<std::string> names);
    ~CProcessMessenger();
    CProcessMessenger(const CProcessMessenger&) = delete;
    CProcessMessenger& operator=(const CProcessMessenger&) = delete;

    bool IsOpen() const { return m_socket.IsValid(); }
    HWND Window() const { return m_window; }

    // To every endpoint of the channel. True when every live endpoint took it.
    bool Broadcast(std::string_view name, LPARAM value);
    // To the endpoint behind target; false when target stands for none or it did not take it.
    bool Send(HWND target, std::string_view name, LPARAM value);

private:
    bool SendTo(const std::string& path, std::string_view name, LPARAM value);
    void ReceiveLoop();
    void OnDatagram();

    const HWND m_window;
    const std::vector<std::string> m_names;
    std::string m_folder;
    std::string m_path;
    CUniqueFd m_socket;
    CUniqueFd m_stopFd;
    std::thread m_thread;
};

}  // namespace plat
