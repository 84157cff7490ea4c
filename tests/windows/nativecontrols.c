/* The platform's own controls, set up as the card's are, for the tests to
 * compare the card with: a trackbar from 1 to 8 with line size 1 and page
 * size 2, and a single-line password field.
 *
 *   nativecontrols.exe X Y
 *
 * opens its window with its outer rectangle at X, Y and the trackbar
 * focused, then prints one line on standard output when it is ready and one
 * after each key released and each wheel notch, once the control has done
 * with it:
 *
 *   ready
 *   state POSITION TEXT
 *
 * POSITION is the trackbar's, TEXT the field's text in UTF-8 as hexadecimal
 * ("-" when empty). A key's whole work (its press, the character it makes, a
 * paste) is done before its release arrives, so the line after the release
 * shows its outcome.
 */

#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>

enum { TRACKBAR_ID = 1, FIELD_ID = 2 };

static HWND trackbar;
static HWND field;

static void report_state(void)
{
    wchar_t text[256];
    char utf8[1024];
    int length = GetWindowTextW(field, text, 256);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, utf8, sizeof utf8, NULL, NULL);
    printf("state %d ", (int)SendMessageW(trackbar, TBM_GETPOS, 0, 0));
    if (bytes == 0)
        printf("-");
    for (int i = 0; i < bytes; ++i)
        printf("%02x", (unsigned char)utf8[i]);
    printf("\n");
    fflush(stdout);
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    /* Activated, the window hands the keys to its trackbar; a click into
     * the field takes them there. */
    if (message == WM_SETFOCUS) {
        SetFocus(trackbar);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: nativecontrols X Y\n");
        return 2;
    }
    INITCOMMONCONTROLSEX controls = { sizeof controls, ICC_BAR_CLASSES };
    InitCommonControlsEx(&controls);

    HINSTANCE instance = GetModuleHandleW(NULL);
    WNDCLASSW window_class = { 0 };
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    window_class.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    window_class.lpszClassName = L"nativecontrols";
    RegisterClassW(&window_class);

    HWND window = CreateWindowW(L"nativecontrols", L"native controls", WS_OVERLAPPEDWINDOW, _wtoi(argv[1]),
        _wtoi(argv[2]), 400, 120, NULL, NULL, instance, NULL);
    trackbar = CreateWindowW(TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS,
        10, 10, 158, 26, window, (HMENU)TRACKBAR_ID, instance, NULL);
    SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELONG(1, 8));
    SendMessageW(trackbar, TBM_SETLINESIZE, 0, 1);
    SendMessageW(trackbar, TBM_SETPAGESIZE, 0, 2);
    SendMessageW(trackbar, TBM_SETPOS, TRUE, 1);
    field = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
        200, 12, 151, 23, window, (HMENU)FIELD_ID, instance, NULL);

    ShowWindow(window, SW_SHOWNORMAL);
    printf("ready\n");
    fflush(stdout);

    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (message.message == WM_KEYUP || message.message == WM_MOUSEWHEEL)
            report_state();
    }
    return 0;
}
