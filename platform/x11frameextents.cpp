#include "x11frameextents.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(FESTCARD_X11) && QT_CONFIG(xcb)
#include "x11atoms.h"

#include <QDeadlineTimer>

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A window manager that takes the request answers it at once; the bound
// only ends the wait on one that claims to and never does, with room left
// for a busy machine.
constexpr int kAnswerBoundMs = 500;

enum Atom { kSupported, kSupportingWmCheck, kRequestFrameExtents, kFrameExtents, kAtomCount };
constexpr const char* kAtomNames[kAtomCount]
    = { "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS" };

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return root;
}

// Whether a window manager runs that takes the request: its check window
// names itself (one left behind by a window manager that has ended names
// nothing), and it lists the request among what it supports.
bool takesTheRequest(xcb_connection_t* connection, xcb_window_t root, const xcb_atom_t (&atoms)[kAtomCount])
{
    const auto check = X11Property32(connection, root, atoms[kSupportingWmCheck], XCB_ATOM_WINDOW, 1);
    if (check.empty()
        || X11Property32(connection, check[0], atoms[kSupportingWmCheck], XCB_ATOM_WINDOW, 1) != check)
        return false;
    const auto supported = X11Property32(connection, root, atoms[kSupported], XCB_ATOM_ATOM, 1024);
    return std::find(supported.begin(), supported.end(), atoms[kRequestFrameExtents]) != supported.end();
}

// Waits for the window manager to write the frame extents, on a connection
// of its own whose events are its alone: Qt's event loop has no bounded
// wait but a timer. Polled as an event loop waits, till the answer, an
// error (the window gone) or the bound.
bool awaitAnswer(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t frameExtents)
{
    const QDeadlineTimer deadline(kAnswerBoundMs);
    pollfd socket { xcb_get_file_descriptor(connection), POLLIN, 0 };
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const int kind = event->response_type & 0x7f;
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const bool answered
                = kind == XCB_PROPERTY_NOTIFY && property->window == window && property->atom == frameExtents;
            std::free(event);
            if (answered)
                return true;
            if (kind == 0)
                return false;
        }
        if (xcb_connection_has_error(connection) || deadline.hasExpired())
            return false;
        poll(&socket, 1, int(deadline.remainingTime()));
    }
}

QMargins askOn(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root, const xcb_atom_t (&atoms)[kAtomCount])
{
    // Its property changes are seen first, so that the answer cannot come
    // before them.
    const std::uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &propertyChanges);
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atoms[kRequestFrameExtents];
    xcb_send_event(connection, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    if (!awaitAnswer(connection, window, atoms[kFrameExtents]))
        return {};
    // Left, right, top, bottom.
    const auto extents = X11Property32(connection, window, atoms[kFrameExtents], XCB_ATOM_CARDINAL, 4);
    if (extents.size() != 4)
        return {};
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

}

QMargins RequestX11FrameExtents(QWindow* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window || QGuiApplication::platformName() != QLatin1String("xcb") || !x11->connection())
        return {};
    xcb_connection_t* const qt = x11->connection();
    const auto native = xcb_window_t(window->winId());
    xcb_atom_t atoms[kAtomCount];
    InternX11Atoms(qt, kAtomNames, atoms);
    // These replies on Qt's connection also mean that the server has made
    // the window and its hints, which the window manager reads, before the
    // request goes out on the other connection.
    const xcb_window_t root = rootOf(qt, native);
    if (root == XCB_WINDOW_NONE || !takesTheRequest(qt, root, atoms))
        return {};
    // The display Qt is on, which it too takes from DISPLAY.
    xcb_connection_t* const own = xcb_connect(nullptr, nullptr);
    const QMargins device = xcb_connection_has_error(own) ? QMargins() : askOn(own, native, root, atoms);
    xcb_disconnect(own);
    // Device pixels to logical ones, rounded up: the frame is never taken
    // for smaller than it is.
    const qreal ratio = window->devicePixelRatio();
    const auto logical = [ratio](int pixels) { return int(std::ceil(pixels / ratio)); };
    return QMargins(logical(device.left()), logical(device.top()), logical(device.right()), logical(device.bottom()));
}

#else

QMargins RequestX11FrameExtents(QWindow*)
{
    return {};
}

#endif
