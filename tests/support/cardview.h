#pragma once

#include <QImage>
#include <QPoint>

class QWidget;
class TTrackBar;

// What the picture area (5, 5, 800 × 600) of a card window shows, judged from
// its rendered pixels: the number of the picture, 0 for the bare window
// background, -1 for anything else.
int ShownPicture(QWidget* form);

// The picture area as rendered.
QImage PictureArea(QWidget* form);

// The centre of the slider's thumb, in slider coordinates.
QPoint ThumbCentre(TTrackBar* slider);
