// trqk-xclose: closes a program's windows on an X display the way a window manager's close button
// does, with the WM_DELETE_WINDOW request, so that the program goes through its own close. Test
// equipment for the runs of the program on a virtual X server, where no window manager runs.
//
//     trqk-xclose PID [TITLE]
//
// Asks every mapped top-level window of process PID (whose title is TITLE, when given) to close. Exit code 0 when a window was asked, 1 when none was found, 2 on a usage or display error.
#include <xcb/xcb.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> Take(T* reply) {
    return XcbReply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    auto reply = Take(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<std::string> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type) {
    auto reply = Take(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: trqk-xclose PID [TITLE]\n");
        return 2;
    }
    std::uint32_t pid = 0;
    const std::string_view pidText(argv[1]);
    if (std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid).ec != std::errc() || pid == 0) {
        std::fprintf(stderr, "trqk-xclose: not a process id: %s\n", argv[1]);
        return 2;
    }
    const std::string_view title = argc == 3 ? argv[2] : "";

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "trqk-xclose: cannot open the display\n");
        xcb_disconnect(connection);
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const xcb_atom_t pidAtom = Atom(connection, "_NET_WM_PID");
    const xcb_atom_t nameAtom = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8Atom = Atom(connection, "UTF8_STRING");
    const xcb_atom_t protocolsAtom = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteAtom = Atom(connection, "WM_DELETE_WINDOW");

    int asked = 0;
    auto tree = Take(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t window = children[i];
            auto attributes = Take(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect)
                continue;
            const auto owner = Property(connection, window, pidAtom, XCB_ATOM_CARDINAL);
            std::uint32_t ownerPid = 0;
            if (!owner || owner->size() != sizeof ownerPid) continue;
            std::memcpy(&ownerPid, owner->data(), sizeof ownerPid);
            if (ownerPid != pid) continue;
            const auto name = Property(connection, window, nameAtom, utf8Atom);
            if (!title.empty() && name != title) continue;

            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocolsAtom;
            event.data.data32[0] = deleteAtom;
            event.data.data32[1] = XCB_CURRENT_TIME;
            // Checked, so that the server has carried the request out before this client hangs up: a
            // busy server that sees the hang-up first drops what it has not read yet, and the window
            // would never hear of the close.
            std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
                xcb_request_check(connection,
                                  xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                         reinterpret_cast<const char*>(&event))),
                &std::free);
            if (error) {
                std::fprintf(stderr, "trqk-xclose: the request to close window 0x%x failed (X error %d)\n",
                             window, error->error_code);
                continue;
            }
            std::printf("asked window 0x%x \"%s\" to close\n", window, name ? name->c_str() : "");
            ++asked;
        }
    }
    xcb_disconnect(connection);
    return asked > 0 ? 0 : 1;
}
