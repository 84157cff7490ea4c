#pragma once

#include "tobject.h"

#include <QSlider>

// A horizontal slider with a tick at every position below it, line step 1 and
// page step 2. A click on the track beside the thumb moves it by the page step
// under every style.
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

private:
    void RaiseChange();

    int m_eventDepth = 0;
    bool m_userOperation = false;
};
