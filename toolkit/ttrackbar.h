#pragma once

#include "tobject.h"

#include <QSlider>

// A horizontal slider with a tick at every position below it, line step 1 and
// page step 2. A left click anywhere beside the thumb, on the groove or on the
// tick marks, moves it by the page step towards the click, under every style;
// held down, it repeats.
//
// Change is raised after every user operation on the slider (a drag, a click
// on the track, a key), whether or not the position moved, and after a change
// of position by the program only when the position differs.
class TTrackBar : public QSlider {
    Q_OBJECT

public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Position() const { return value(); }

signals:
    void Change(TObject* Sender);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RaiseChange();
    QRect ThumbRect() const;

    int m_eventDepth = 0;
    bool m_userOperation = false;
    bool m_paging = false;
};
