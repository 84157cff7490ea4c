#pragma once

// How a program on Wayland ends once its windows are gone.
//
// Qt 6.4's Wayland client reads the connection on two threads of its own,
// which it stops one after the other as the application object goes. The
// first may stop with a read the main thread prepared for it still open
// (the main thread prepared it, woke the thread, and asked it to stop before
// it ran); libwayland then has a reader that never reads, and the second
// thread, once the compositor answers the last requests, waits for that
// reader forever, and the program with it. A loaded machine makes that wake
// slow enough to lose it. So on Wayland the program ends at once instead,
// its windows already closed: the system closes the connection, and the
// compositor forgets the client, as for any program that ends.

// Whether the application runs on a Wayland compositor.
bool OnWayland();

// On Wayland, ends the process with status 0, its output flushed, before
// Qt takes the connection down; elsewhere returns, for the caller to take
// the toolkit down itself.
void EndBeforeWaylandTeardown();
