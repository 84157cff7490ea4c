/* The planted-DLL test's yardstick: a windows program, linked with the
 * cards' manifest (common controls 6) as they are, that limits the search
 * for DLLs to System32 first thing, as the cards do, then shows a window
 * with a trackbar, handles what that brings and ends. What Wine loads for it
 * from its folder all the same is what Wine's own DLLs take from there. */

#include <windows.h>
#include <commctrl.h>

int main(void)
{
    if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return 1;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HWND window = CreateWindowExW(0, L"STATIC", L"yardstick", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL,
                                  GetModuleHandleW(NULL), NULL);
    HWND trackbar = CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 150, 30, window, NULL,
                                    GetModuleHandleW(NULL), NULL);
    if (!window || !trackbar)
        return 1;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    DestroyWindow(window);
    return 0;
}
