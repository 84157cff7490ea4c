#pragma once

// Small forms that each show one way a window description can go wrong, and
// one that counts its events.

#include "tedit.h"
#include "tform.h"
#include "ttrackbar.h"

#include <stdexcept>

// Has no window description at all.
class TMissingForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};

// Its description is fine: a slider and a field whose events it counts.
class TCountingForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TTrackBar* TrackBar1 MEMBER TrackBar1)
    Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)
public:
    using TForm::TForm;
    TTrackBar* TrackBar1 = nullptr;
    TEdit* Edit1 = nullptr;
    int sliderChanges = 0;
    int fieldChanges = 0;
    bool failInHandler = false;

public slots:
    void TrackBar1Change(TObject*)
    {
        ++sliderChanges;
        if (failInHandler)
            throw std::runtime_error("the handler failed");
    }
    void Edit1Change(TObject*) { ++fieldChanges; }
};

// Reads whichever description a test names; each of tests/forms/ gets one thing wrong.
class TBrokenForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TTrackBar* TrackBar1 MEMBER TrackBar1)
public:
    using TForm::TForm;
    TTrackBar* TrackBar1 = nullptr;
    static inline QString description;
    QString ResourceName() const override { return description; }

public slots:
    void TrackBar1Change(TObject*) { }
};
