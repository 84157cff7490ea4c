// Build-time helper of the programs on Linux: writes every frame of an icon
// file as iconframes.h stores them.
//
// Usage: iconframes ICON-FILE OUTPUT

#include "iconframes.h"

#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: iconframes ICON-FILE OUTPUT\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QList<QImage> frames;
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        const QImage frame = reader.jumpToImage(i) || i == 0 ? reader.read() : QImage();
        if (frame.isNull()) {
            std::fprintf(stderr, "iconframes: %s: %s\n", argv[1], qPrintable(reader.errorString()));
            return 1;
        }
        frames.append(frame);
    }
    // Written in one step, and only once complete.
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(StoreIconFrames(frames)) < 0 || !out.commit()) {
        std::fprintf(stderr, "iconframes: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
