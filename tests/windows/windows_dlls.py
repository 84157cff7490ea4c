"""Windows' own DLLs, as the Windows tests judge what a card imports and
links: each is in every 64-bit Windows 10, in System32 (the API sets are
names the loader resolves itself). A card that imports or links anything
else does not run alone, or brings a library the tests do not know."""

import re
import subprocess

WINDOWS_DLLS = {
    "advapi32", "authz", "comdlg32", "d3d11", "d3d9", "dwmapi", "dxgi", "gdi32", "imm32", "kernel32", "msvcrt",
    "netapi32", "ole32", "oleaut32", "shcore", "shell32", "shlwapi", "user32", "userenv", "uxtheme", "version",
    "winmm", "ws2_32", "wtsapi32", "mpr", "winspool",
    "api-ms-win-core-synch-l1-2-0", "api-ms-win-core-winrt-l1-1-0", "api-ms-win-core-winrt-string-l1-1-0",
}
# MinGW-w64's static libraries of Windows' GUIDs and of the API sets above.
WINDOWS_STATIC = {"dxguid", "uuid", "synchronization", "runtimeobject"}

# Windows 10's KnownDLLs (HKLM\SYSTEM\CurrentControlSet\Control\Session
# Manager\KnownDLLs), which the loader only ever takes from System32.
KNOWN_DLLS = {
    "advapi32", "clbcatq", "combase", "comdlg32", "coml2", "difxapi", "gdi32", "gdiplus", "imagehlp", "imm32",
    "kernel32", "msctf", "msvcrt", "normaliz", "nsi", "ole32", "oleaut32", "psapi", "rpcrt4", "sechost", "setupapi",
    "shcore", "shell32", "shlwapi", "user32", "wldap32", "ws2_32",
}


def imported_dlls(exe):
    """The names (lower case, without .dll) of the DLLs the .exe's import table names."""
    headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], capture_output=True, text=True,
                             check=True).stdout
    return sorted({name.lower().removesuffix(".dll") for name in re.findall(r"DLL Name: (\S+)", headers)})
