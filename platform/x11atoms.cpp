/*
 * Turns names into atoms and reads 32-bit properties over the caller's connection, blocking until
 * the server replies and freeing each reply here, so callers hold only plain values.
 */
#include <QtGui/qtguiglobal.h>

#if defined(FESTCARD_X11) && QT_CONFIG(xcb)
#include "x11atoms.h"

#include <cstdlib>
#include <cstring>

// atoms needs at least as many entries as names: each result goes to its name's index.
void InternX11Atoms(xcb_connection_t* connection, std::span<const char* const> names, std::span<xcb_atom_t> atoms)
{
    // Every request first, then every reply: one wait for all.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(connection, false, std::uint16_t(std::strlen(name)), name));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
}

std::vector<std::uint32_t> X11Property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
    xcb_atom_t type, std::uint32_t length)
{
    // An error (a window gone) is taken here, not left for Qt to report.
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(connection, xcb_get_property(connection, false, window, name, type, 0, length), &error);
    std::free(error);
    std::vector<std::uint32_t> values;
    // An unset property still gets a reply, with format 0, so a non-null reply is not enough.
    if (reply && reply->type == type && reply->format == 32) {
        const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 for four frame extents, so 4 values. They are copied because
        // first points into reply, freed below.
        values.assign(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}
#endif
