#include "interfacefont.h"

#include <QApplication>
#include <QFont>

#ifdef Q_OS_WIN
#include <windows.h>

namespace {

// The face the font mapper draws a font in.
QString drawnFace(const LOGFONTW& font)
{
    wchar_t face[LF_FACESIZE] = {};
    HDC screen = GetDC(nullptr);
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ previous = SelectObject(screen, handle);
    const int length = GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, previous);
    DeleteObject(handle);
    ReleaseDC(nullptr, screen);
    return length > 0 ? QString::fromWCharArray(face) : QString();
}

} // namespace

void UseInterfaceFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return;
    const QString face = drawnFace(metrics.lfMessageFont);
    if (face.isEmpty())
        return;
    // Qt's theme has the message font's size already.
    QFont font = QApplication::font();
    font.setFamilies({ face });
    QApplication::setFont(font);
}

#else

void UseInterfaceFont()
{
}

#endif
