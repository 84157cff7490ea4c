/*
 * Hides the panes before showing the slider's one; a matching text enables the slider, and later
 * text does not disable it.
 */
#include "unit1.h"

#ifdef FESTCARD_LOCKED
#include "unlockword.h"
#endif

#include <array>

TForm1* Form1 = nullptr;

void TForm1::TrackBar1Change(TObject* /*Sender*/)
{
    const std::array panes { Image1, Image2, Image3, Image4, Image5, Image6, Image7, Image8 };
    for (TImage* pane : panes)
        pane->setVisible(false);
    // Position 1 selects index 0, Image1; at() throws for a position outside 1 to 8.
    panes.at(TrackBar1->Position() - 1)->setVisible(true);
}

#ifdef FESTCARD_LOCKED
void TForm1::Edit1Change(TObject* /*Sender*/)
{
    if (UnlockWord.Matches(Edit1->Text()))
        TrackBar1->setEnabled(true);
}
#endif
