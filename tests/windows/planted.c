/* A DLL the Windows tests plant beside a card under the name of a DLL the
 * card loads: when loaded, it marks that by a file beside itself, its own
 * path and ".loaded". Every function it is built to export (planted_dlls's
 * .def file for it) is the one stub below, for the card's imports of it to
 * be found. */

#include <windows.h>

void planted_stub(void) {}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH + 16];
        DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            lstrcpyW(path + length, L".loaded");
            HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
            if (mark != INVALID_HANDLE_VALUE)
                CloseHandle(mark);
        }
    }
    return TRUE;
}
