#pragma once

#include "componentkinds.h"
#include "tcomponent.h"
#include "tobject.h"

#include <QSlider>

// A horizontal slider with a tick at every position below it, line step 1 and
// page step 2. A left click anywhere beside the thumb, on the groove or on the
// tick marks, moves it by the page step towards the click, under every style;
// held down, it repeats.
//
// Change is raised after every user operation on the slider (a drag, a click
// on the track, a key, a move asked for by assistive technology), whether or
// not the position moved, and after a change of position by the program only
// when the position differs.
//
// A disabled slider takes no user operation in any of these ways: it does not
// move and raises nothing. Assistive technology sees it as a slider with its
// range and position, and while it is enabled it may move it as keys do.
class TTrackBar : public QSlider, public TComponent {
    Q_OBJECT

public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Position() const { return value(); }

    // A user operation that arrives other than as an input event: a step
    // (SliderSingleStepAdd, …) or a position to go to.
    void UserAction(SliderAction action);
    void UserMoveTo(int position);

signals:
    void Change(TObject* Sender);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Runs one user operation, then raises Change once for it.
    template <typename Operate>
    void Operation(Operate operate);
    void RaiseChange();
    QRect ThumbRect() const;

    int m_eventDepth = 0;
    bool m_userOperation = false;
    bool m_paging = false;
};

// Window descriptions may hold sliders (componentkinds.h).
inline const bool kTrackBarKindRegistered = RegisterControlKind<TTrackBar>();
