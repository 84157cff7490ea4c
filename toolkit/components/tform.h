#pragma once

#include <QWidget>

#include <functional>
#include <memory>

// While set, creating a form of a class derived from TForm requires that
// class's window description.
extern bool RequireDerivedFormResource;

// A top-level window built from its stored window description.
//
// A class derived from TForm finds its description under the resource named
// after the class in capitals (":/TFORM1" for TForm1). Component references
// (properties holding a control pointer) and event handlers (slots) are bound
// to the description's controls and events by name.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)

public:
    enum TFormBorderStyle { bsSingle, bsSizeable };
    Q_ENUM(TFormBorderStyle)

    // Creates a form of class F and reads its window description.
    template <class F>
    static F* Create(QWidget* owner = nullptr)
    {
        auto form = std::make_unique<F>(owner);
        form->ReadDescription();
        return form.release();
    }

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

    // Events are held back while the description is read and while the form is destroyed.
    bool Loading() const { return m_loading; }
    bool Destroying() const { return m_destroying; }

    // Runs an event of control, a control of some window, under the rules
    // every event of a window obeys: nothing is delivered while its form is
    // being built from its description or destroyed, and an error that
    // escapes the handler goes to the application object instead of through
    // the event loop.
    static void DeliverEvent(QWidget* control, const std::function<void()>& raise);

    // The resource that holds the window description of this form's class.
    virtual QString ResourceName() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadDescription();
    void ApplyBorderStyle();
    QPoint FittedFramePosition(const QMargins& frameMargins) const;
    void FitOnceFramed();

    int m_left = 0;
    int m_top = 0;
    TFormBorderStyle m_borderStyle = bsSizeable;
    bool m_loading = false;
    bool m_destroying = false;
    bool m_shown = false;
    bool m_awaitingFrame = false;
};
