/*
 * Answers whether an X11 window with an exact title exists. Each call opens its own xcb
 * connection, finds the chosen screen's root, and checks the root's children and grandchildren. A
 * window's _NET_WM_NAME is read as UTF-8, and when that is empty, WM_NAME is read as Latin-1.
 * ReplyPtr frees each reply with std::free, and Connection disconnects when the call returns.
 */
#include "qt/x11_window_probe.h"

#include <xcb/xcb.h>

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "qt/text_codec.h"

namespace talvern::qt {

namespace {

// Deleter that lets unique_ptr close the xcb connection.
struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// With only_if_exists set to 1, an atom no client has created yet comes back as XCB_ATOM_NONE
// instead of being made; a failed request also yields NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(strlen(name)), name), nullptr),
        &std::free};
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The value of a text property, or an empty string.
QString text_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, bool utf8) {
    if (property == XCB_ATOM_NONE) return {};
    const ReplyPtr<xcb_get_property_reply_t> reply{
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr),
        &std::free};
    // Only 8-bit properties are read as text. The request asks for at most 1024 32-bit units,
    // which is 4096 bytes, so a longer title is cut short.
    if (!reply || reply->format != 8) return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
}

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t window) {
    const ReplyPtr<xcb_query_tree_reply_t> reply{xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                                 &std::free};
    if (!reply) return {};
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    return {first, first + xcb_query_tree_children_length(reply.get())};
}

}  // namespace

bool X11WindowProbe::window_exists(const std::string& exact_title) const {
    int screen_number = 0;
    // An empty display_ passes null, so xcb uses the DISPLAY environment variable and sets
    // screen_number to that display's screen.
    const Connection connection{xcb_connect(display_.empty() ? nullptr : display_.c_str(), &screen_number)};
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) return false;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the chosen screen; a number past the last screen leaves rem at zero, and the probe
    // answers false.
    for (int i = 0; i < screen_number && screen.rem; ++i) xcb_screen_next(&screen);
    if (!screen.rem) return false;

    const xcb_atom_t net_wm_name = intern(c, "_NET_WM_NAME");
    // The wanted title is decoded from Windows-1252 so that it compares as text with the decoded
    // property; the match is exact and case-sensitive.
    const QString title = from_cp1252(exact_title);
    const auto titled = [&](xcb_window_t w) {
        const QString name = text_property(c, w, net_wm_name, true);
        return (name.isEmpty() ? text_property(c, w, XCB_ATOM_WM_NAME, false) : name) == title;
    };
    // Top-level windows are the root's children, or one level below them
    // where a window manager has put each into a frame of its own.
    for (const xcb_window_t top : children(c, screen.data->root)) {
        if (titled(top)) return true;
        for (const xcb_window_t client : children(c, top))
            if (titled(client)) return true;
    }
    return false;
}

}  // namespace talvern::qt
