/* Where Windows has put a top-level window, as Windows itself counts it.
 *
 *   windowrect.exe CAPTION
 *
 * prints, for the top-level window so captioned, its outer rectangle (what
 * GetWindowRect gives: the frame with its borders) and its client area, in
 * the screen's physical pixels, as
 *
 *   LEFT TOP WIDTH HEIGHT CLIENT-LEFT CLIENT-TOP CLIENT-WIDTH CLIENT-HEIGHT
 *
 * and fails when there is no such window.
 */

#include <windows.h>

#include <stdio.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: windowrect CAPTION\n");
        return 2;
    }
    /* Physical pixels, whatever the display scale. */
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND window = FindWindowW(NULL, argv[1]);
    if (!window) {
        fprintf(stderr, "windowrect: no window captioned so\n");
        return 1;
    }
    RECT outer, client;
    POINT origin = { 0, 0 };
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    ClientToScreen(window, &origin);
    printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
        origin.x, origin.y, client.right, client.bottom);
    return 0;
}
