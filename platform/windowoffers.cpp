#include "windowoffers.h"

#include <QWindow>

WindowOffers OffersOf(const QWindow& window)
{
    const Qt::WindowFlags flags = window.flags();
    // A window that chooses its buttons (CustomizeWindowHint) gets those it
    // names; any other gets the usual ones.
    const bool chosen = flags.testFlag(Qt::CustomizeWindowHint);
    const auto asks = [&](Qt::WindowType hint) { return !chosen || flags.testFlag(hint); };

    WindowOffers offers;
    offers.resize = window.minimumSize() != window.maximumSize();
    // Maximising a window that cannot change its size would leave it at its
    // size in a state that promises the screen's.
    offers.maximize = offers.resize && asks(Qt::WindowMaximizeButtonHint);
    offers.minimize = asks(Qt::WindowMinimizeButtonHint);
    offers.close = asks(Qt::WindowCloseButtonHint);
    return offers;
}
