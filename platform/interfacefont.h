#pragma once

class QWidget;

// Makes the system's interface font the application's default, for every
// window's text. On Windows that is the message font (what the system's own
// dialogs write with), under the face the system's font mapper shows it in:
// Qt takes the font's name from the system, but not the faces the system
// substitutes for a name that no installed font bears (Wine's "MS Shell
// Dlg"), and would fall back to any face at all. Elsewhere Qt's platform
// theme already gives the desktop's font.
void UseInterfaceFont();

// Where a control's font names a family that no installed font bears
// (fontconfig's "Sans Serif", which Qt's generic theme gives), names instead
// the family its text is drawn in. For a family it does not find, Qt sorts
// every installed font for fallbacks, once for each script of text it lays
// out: for the Cyrillic of a label after the Latin of a field, again, which
// costs milliseconds where thousands of fonts are installed. Called by the
// controls that write text, once they are made; nothing on Windows, where
// UseInterfaceFont names the face already.
void NameDrawnFontFamily(QWidget* control);
