#pragma once

// Makes the system's interface font the application's default, for every
// window's text. On Windows that is the message font (what the system's own
// dialogs write with), under the face the system's font mapper shows it in:
// Qt takes the font's name from the system, but not the faces the system
// substitutes for a name that no installed font bears (Wine's "MS Shell
// Dlg"), and would fall back to any face at all. Elsewhere Qt's platform
// theme already gives the desktop's font.
void UseInterfaceFont();
