#pragma once

#include "tcomponent.h"

#include <QWidget>

class WindowPlacement;

// A top-level window with the settings its window description gives it:
// where it is designed to go (Left, Top), the size of its client area and
// its border. A class derived from TForm is built from its description by
// the description reader (formreader.h, LoadForm), which binds its component
// references (properties holding a control pointer) and event handlers
// (slots) to the description's controls and events by name.
//
// Its window is placed on the screen by the platform (windowplacement.h).
// Where the window, at its screen's scale, cannot fit the screen, the form
// scales itself down as one piece, as the platform's form scaling does: its
// client area, every control's bounds and the font by one factor, the
// largest at which the whole window fits (screenfit.h).
class TForm : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)

public:
    enum TFormBorderStyle { bsSingle, bsSizeable };
    Q_ENUM(TFormBorderStyle)

    explicit TForm(QWidget* owner = nullptr);
    void setVisible(bool visible) override;
    ~TForm() override;

    int Left() const { return m_left; }
    void SetLeft(int left);
    int Top() const { return m_top; }
    void SetTop(int top);
    int ClientWidth() const { return width(); }
    void SetClientWidth(int width);
    int ClientHeight() const { return height(); }
    void SetClientHeight(int height);
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);

    // Scales the client area, the bounds of every control and the font by
    // multiplier over divider.
    void ScaleBy(int multiplier, int divider);

    // Called once the description is read, before any control finishes its
    // loading (a picture pane decodes for the size it has then): scales the
    // form down where its window cannot fit its screen.
    void FitToScreen();

    // The resource that holds the window description of this form's class:
    // the class name in capitals (":/TFORM1" for TForm1).
    virtual QString ResourceName() const;

private:
    void ApplyBorderStyle();
    void Place();

    int m_left = 0;
    int m_top = 0;
    TFormBorderStyle m_borderStyle = bsSizeable;
    WindowPlacement* m_placement;
};
