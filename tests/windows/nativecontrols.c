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
 *
 * A line "clip TEXT" on standard input (TEXT as above) puts the text on the
 * clipboard, as copying it in another Windows program would, and is answered
 * with "clipped" once it is there.
 */

#include <windows.h>
#include <commctrl.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { TRACKBAR_ID = 1, FIELD_ID = 2 };
/* Posted by the reader of standard input with the text for the clipboard. */
enum { WM_CLIP = WM_APP + 1 };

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

static void put_on_clipboard(HWND window, const char* utf8)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, length * sizeof(wchar_t));
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, GlobalLock(memory), length);
    GlobalUnlock(memory);
    OpenClipboard(window);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    printf("clipped\n");
    fflush(stdout);
}

/* Reads "clip TEXT" lines and hands each text, decoded, to the window. */
static DWORD WINAPI read_input(void* window)
{
    char line[2048];
    while (fgets(line, sizeof line, stdin)) {
        if (strncmp(line, "clip ", 5) != 0)
            continue;
        char* text = calloc(sizeof line / 2, 1);
        const char* hex = line + 5;
        size_t bytes = 0;
        for (; hex[0] != '-' && isxdigit((unsigned char)hex[0]) && isxdigit((unsigned char)hex[1]); hex += 2) {
            char pair[3] = { hex[0], hex[1], 0 };
            text[bytes++] = (char)strtol(pair, NULL, 16);
        }
        PostMessageW(window, WM_CLIP, 0, (LPARAM)text);
    }
    return 0;
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    /* Activated, the window hands the keys to its trackbar; a click into
     * the field takes them there. */
    if (message == WM_SETFOCUS) {
        SetFocus(trackbar);
        return 0;
    }
    if (message == WM_CLIP) {
        put_on_clipboard(window, (const char*)lparam);
        free((void*)lparam);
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

    NONCLIENTMETRICSW metrics = { 0 };
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HWND caption = CreateWindowW(L"STATIC", L"\x041f\x0430\x0440\x043e\x043b\x044c", WS_CHILD | WS_VISIBLE,
        10, 50, 100, 20, window, NULL, instance, NULL);
    SendMessageW(caption, WM_SETFONT, (WPARAM)CreateFontIndirectW(&metrics.lfMessageFont), FALSE);

    ShowWindow(window, SW_SHOWNORMAL);
    CreateThread(NULL, 0, read_input, window, 0, NULL);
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
