/*
 * Starts a private Xvfb server for each test and creates mapped windows on it through a raw XCB
 * connection. The window titles are set as WM_NAME or _NET_WM_NAME properties. An X11WindowProbe
 * opened on the same display is then asked whether each title exists. If the display is empty,
 * either Xvfb is not installed or it never reported a display, and the test is skipped. The
 * properties are flushed before the probe connects, because the probe uses a connection of its
 * own.
 */
#include "qt/x11_window_probe.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <string>

namespace talvern::qt {
namespace {

// A private X server for one test, on the first free display.
class Xvfb {
public:
    Xvfb() {
        // Without the executable, display_ stays empty, and the tests treat that as a reason to
        // skip.
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) return;
        // With -displayfd 1, Xvfb picks a free display and writes its number as a line on standard
        // output; -nolisten tcp keeps it off the network.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // Each wait gives up after five seconds, so a server that exits or stays quiet ends the
        // loop with no display set.
        while (server_.waitForReadyRead(5000))
            if (server_.canReadLine()) {
                display_ = ":" + server_.readLine().trimmed().toStdString();
                break;
            }
    }
    ~Xvfb() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    const std::string& display() const { return display_; }

private:
    QProcess server_;
    std::string display_;
};

// Writes the text as 8-bit data of length strlen, so no terminating NUL is stored; replace mode
// drops any earlier value.
void set_text(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const char* text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8, static_cast<std::uint32_t>(strlen(text)),
                        text);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply->atom;
    free(reply);
    return value;
}

xcb_window_t make_window(xcb_connection_t* c, xcb_window_t parent, xcb_visualid_t visual) {
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      0, nullptr);
    xcb_map_window(c, window);
    return window;
}

TEST(X11WindowProbe, FindsTopLevelWindowsByTheirExactTitle) {
    Xvfb server;
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
    xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    set_text(c, make_window(c, screen->root, screen->root_visual), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Hubkeeper");
    set_text(c, make_window(c, screen->root, screen->root_visual), atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"),
             "Z\xC3\xA4hler");
    // A window manager's frame holding the client window.
    const xcb_window_t frame = make_window(c, screen->root, screen->root_visual);
    // This window is a child of a non-root window, so it is found only if the probe also searches
    // the children of the root's children.
    set_text(c, make_window(c, frame, screen->root_visual), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Framed");
    // The requests above are only buffered; without the flush, the probe's separate connection
    // could look before the windows and titles exist.
    xcb_flush(c);

    const X11WindowProbe probe(server.display());
    EXPECT_TRUE(probe.window_exists("Hubkeeper"));
    // The property holds the umlaut as two UTF-8 bytes, but the query passes a one-byte form, so a
    // match means the probe compares decoded text rather than raw bytes.
    EXPECT_TRUE(probe.window_exists("Z\xE4hler"));
    EXPECT_TRUE(probe.window_exists("Framed"));
    // Neither a prefix nor, below, a trailing space matches: titles must be equal exactly.
    EXPECT_FALSE(probe.window_exists("Hub"));
    EXPECT_FALSE(probe.window_exists("Hubkeeper "));
    xcb_disconnect(c);
}

// No server was started for this display, so the probe must answer false rather than fail.
TEST(X11WindowProbe, NoDisplayMeansNoWindows) { EXPECT_FALSE(X11WindowProbe(":4711").window_exists("Hubkeeper")); }

}  // namespace
}  // namespace talvern::qt
