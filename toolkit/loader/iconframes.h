#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIcon>
#include <QList>
#include <QImage>

// A window icon stored as its frames are put on a window, so that setting it
// costs no image decoder: for each frame its width and height (32-bit, in
// this machine's byte order), then its pixels, QImage::Format_ARGB32, row
// after row. The programs' build writes it from the icon file (the
// iconframes tool); the programs read it straight from their resources.

QByteArray StoreIconFrames(const QList<QImage>& frames);

// Every frame as a size of the icon; an empty icon where `stored` is not
// made of whole frames.
QIcon IconFromFrames(QByteArrayView stored);
