#pragma once

// What the X11 parts of this folder share: atoms by name, and property
// values. Only for builds with libxcb (FESTCARD_X11).

#include <xcb/xcb.h>

#include <cstdint>
#include <span>
#include <vector>

// The atoms of names into atoms, in one round trip; XCB_ATOM_NONE for any
// the server did not make.
void InternX11Atoms(xcb_connection_t* connection, std::span<const char* const> names, std::span<xcb_atom_t> atoms);

// The values of a property of 32-bit items of the given type, at most
// length of them; none where it is unset or of another type or format, or
// the window does not exist.
std::vector<std::uint32_t> X11Property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
    xcb_atom_t type, std::uint32_t length);
