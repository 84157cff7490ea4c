#include "x11windowhints.h"

#include "windowoffers.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(FESTCARD_X11) && QT_CONFIG(xcb)
#include "x11atoms.h"

#include <cstdint>

namespace {

// The Motif window manager hints: which fields are set, then the functions
// and decorations offered.
enum : std::uint32_t {
    kHintsFunctions = 1u << 0,
    kHintsDecorations = 1u << 1,
    kFunctionResize = 1u << 1,
    kFunctionMove = 1u << 2,
    kFunctionMinimize = 1u << 3,
    kFunctionMaximize = 1u << 4,
    kFunctionClose = 1u << 5,
    kDecorationBorder = 1u << 1,
    kDecorationResizeHandle = 1u << 2,
    kDecorationTitle = 1u << 3,
    kDecorationMenu = 1u << 4,
    kDecorationMinimize = 1u << 5,
    kDecorationMaximize = 1u << 6,
};

}

void AdvertiseOffersToX11(QWindow* window)
{
    // Other platforms may offer the X11 interface too (offscreen does, with
    // no connection); only xcb windows are X11 windows.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Qt's own hints are right for a window that can change its size.
    if (window->minimumSize() != window->maximumSize())
        return;
    xcb_connection_t* connection = x11->connection();
    if (!connection)
        return;
    const char* const name[] = { "_MOTIF_WM_HINTS" };
    xcb_atom_t motifHints;
    InternX11Atoms(connection, name, { &motifHints, 1 });
    if (motifHints == XCB_ATOM_NONE)
        return;
    const WindowOffers offers = OffersOf(*window);
    const auto offered = [](bool offer, std::uint32_t bit) { return offer ? bit : 0u; };
    const std::uint32_t hints[5] = {
        kHintsFunctions | kHintsDecorations,
        kFunctionMove | offered(offers.resize, kFunctionResize) | offered(offers.minimize, kFunctionMinimize)
            | offered(offers.maximize, kFunctionMaximize) | offered(offers.close, kFunctionClose),
        kDecorationBorder | kDecorationTitle | kDecorationMenu | offered(offers.resize, kDecorationResizeHandle)
            | offered(offers.minimize, kDecorationMinimize) | offered(offers.maximize, kDecorationMaximize),
        0, // input mode: not given
        0, // status: not given
    };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), motifHints, motifHints, 32, 5, hints);
    xcb_flush(connection);
}
#else
void AdvertiseOffersToX11(QWindow*)
{
}
#endif
