// Windows only: every DLL the card loads comes from the system folder.
//
// A card is started from wherever it was saved, most often a Downloads
// folder that holds whatever else was downloaded; Windows' own search would
// look there first for any DLL that is not on its KnownDLLs list. The card
// links those DLLs delay-loaded (cmake/windows_dll_search.cmake), so none is
// loaded before the C runtime's initialisers run, and the first of those,
// here, before any constructor of the card's or Qt's, limits every later
// search, delay-loaded or LoadLibrary, to System32.

#include <windows.h>

namespace {

int searchSystemFolderOnly()
{
    // Nonzero stops the program: a card that cannot be kept from the folder's
    // DLLs does not start.
    return SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) ? 0 : 1;
}

// The C runtime calls the initialisers of .CRT$XI* in the order of their
// names, before the C++ constructors (.CRT$XC*); the linker keeps them.
using Initializer = int (*)();
[[gnu::section(".CRT$XIB"), gnu::used]] const Initializer searchSystemFolderOnlyFirst = searchSystemFolderOnly;

} // namespace
