#include "interfacefont.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QWidget>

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

void NameDrawnFontFamily(QWidget*)
{
}

#else

void UseInterfaceFont()
{
}

void NameDrawnFontFamily(QWidget* control)
{
    const QFont font = control->font();
    const QString drawnIn = QFontInfo(font).family();
    if (drawnIn.isEmpty() || font.families() == QStringList { drawnIn })
        return;
    // Only the family is the control's own: its size still follows its
    // window's, as the window is scaled.
    QFont family;
    family.setFamilies({ drawnIn });
    control->setFont(family);
}

#endif
