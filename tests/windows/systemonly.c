/* The planted-DLL test's yardstick: a program that imports only what every
 * Windows program with a window does (kernel32, user32, gdi32). What Wine
 * loads for it from its own folder is what Wine's own DLLs take from there,
 * the card aside. */

#include <windows.h>

int main(void)
{
    return GetSystemMetrics(SM_CXSCREEN) > 0 && GetStockObject(WHITE_BRUSH) != NULL ? 0 : 1;
}
