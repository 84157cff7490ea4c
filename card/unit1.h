#pragma once

#include "tform.h"
#include "timage.h"
#include "ttrackbar.h"
#ifdef FESTCARD_LOCKED
#include "tedit.h"
#include "tlabel.h"
#endif

// The card window: eight picture panes stacked on one rectangle, the slider
// that picks which one shows and, on the locked card, the password field that
// unlocks the slider.
class TForm1 : public TForm {
    Q_OBJECT
#ifdef FESTCARD_LOCKED
    Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)
#endif
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
    Q_PROPERTY(TImage* Image2 MEMBER Image2)
    Q_PROPERTY(TImage* Image3 MEMBER Image3)
    Q_PROPERTY(TImage* Image4 MEMBER Image4)
    Q_PROPERTY(TImage* Image5 MEMBER Image5)
    Q_PROPERTY(TImage* Image6 MEMBER Image6)
    Q_PROPERTY(TImage* Image7 MEMBER Image7)
    Q_PROPERTY(TImage* Image8 MEMBER Image8)
#ifdef FESTCARD_LOCKED
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
#endif
    Q_PROPERTY(TTrackBar* TrackBar1 MEMBER TrackBar1)

public:
    using TForm::TForm;

#ifdef FESTCARD_LOCKED
    TEdit* Edit1 = nullptr;
#endif
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image4 = nullptr;
    TImage* Image5 = nullptr;
    TImage* Image6 = nullptr;
    TImage* Image7 = nullptr;
    TImage* Image8 = nullptr;
#ifdef FESTCARD_LOCKED
    TLabel* Label1 = nullptr;
#endif
    TTrackBar* TrackBar1 = nullptr;

public slots:
    void TrackBar1Change(TObject* Sender);
#ifdef FESTCARD_LOCKED
    void Edit1Change(TObject* Sender);
#endif
};

extern TForm1* Form1;
