// PackRgb32's loop for AVX2, eight pixels at once. Built with -mavx2 and run
// only where the processor has AVX2.

#include "pixelpackingloop.h"

int PackRgb32Avx2(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3])
{
    switch (MostTaps(colours, planes)) {
    case 1: return PackVectors<Avx2Lanes, 1>(out, 0, width, colours, planes);
    case 2: return PackVectors<Avx2Lanes, 2>(out, 0, width, colours, planes);
    case 3: return PackVectors<Avx2Lanes, 3>(out, 0, width, colours, planes);
    default: return PackVectors<Avx2Lanes, 4>(out, 0, width, colours, planes);
    }
}
