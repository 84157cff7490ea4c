#pragma once

#include "componentkinds.h"
#include "tcomponent.h"
#include "tobject.h"

#include <QSlider>

class TNotice;

// A horizontal slider with a tick at every position below it, line step 1 and
// page step 2. A left click anywhere beside the thumb, on the groove or on the
// tick marks, moves it by the page step towards the click, under every style;
// held down, it repeats.
//
// On Windows its keys and the wheel are those of the system's own trackbar
// (nativetrackbar.h); elsewhere Qt's slider's.
//
// Change is raised after every user operation on the slider (a drag, a click
// on the track, a key, a move asked for by assistive technology), whether or
// not the position moved, and after a change of position by the program only
// when the position differs.
//
// A disabled slider takes no user operation in any of these ways: it does not
// move and raises nothing. Assistive technology sees it as a slider with its
// range and position, and while it is enabled it may move it as keys do.
//
// The slider chooses the picture its window shows: assistive technology
// reads as its description the name and description of the picture pane on
// show beside it (its own description while there is none), and is told
// when a change event leaves another one on show. EnabledNotice, where set,
// is told to assistive technology each time the slider becomes enabled.
class TTrackBar : public QSlider, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString EnabledNotice MEMBER m_enabledNotice)

public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Position() const { return value(); }

    // A user operation that arrives other than as an input event: a step
    // (SliderSingleStepAdd, …) or a position to go to.
    void UserAction(SliderAction action);
    void UserMoveTo(int position);

    // What assistive technology reads as the slider's description.
    QString AccessibleDescription() const;

signals:
    void Change(TObject* Sender);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Runs one user operation, then raises Change once for it.
    template <typename Operate>
    void Operation(Operate operate);
    void RaiseChange();
    void TellWhatIsOnShow();
    QRect ThumbRect() const;

    int m_eventDepth = 0;
    bool m_userOperation = false;
    bool m_paging = false;
    QString m_toldDescription;
    QString m_enabledNotice;
    TNotice* m_notice = nullptr;
};

// Window descriptions may hold sliders (componentkinds.h).
inline const bool kTrackBarKindRegistered = RegisterControlKind<TTrackBar>();
