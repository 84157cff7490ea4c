#include "picturememory.h"

#include <cstddef>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#ifdef __linux__
// Writing a picture's pixels the first time costs the kernel a page fault per
// 4 KiB page, some 3750 for the card's eight panes and nearly a fifth of
// their decoding at start-up; in transparent huge pages it is one per 2 MiB. Where
// the kernel has none to give, it falls back to small pages by itself.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t roundedUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

void unmap(void* info)
{
    // The mapping's length is kept in its first bytes, before the pixels.
    munmap(info, *static_cast<const std::size_t*>(info));
}

QImage inHugePages(QSize size, std::size_t bytes)
{
    const std::size_t span = roundedUp(bytes, kHugePage);
    // One huge page more, so that the pixels can start on a huge page's
    // boundary wherever the kernel puts the mapping, with room before them
    // for the mapping's length.
    const std::size_t length = span + kHugePage;
    auto* mapping = static_cast<std::uint8_t*>(mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (mapping == MAP_FAILED)
        return {};
    const auto start = reinterpret_cast<std::uintptr_t>(mapping) + sizeof(std::size_t);
    auto* pixels = reinterpret_cast<std::uint8_t*>(roundedUp(start, kHugePage));
    madvise(pixels, span, MADV_HUGEPAGE);
    // The last huge page reaches past the pixels: it is taken now, and what
    // the pixels do not use is unmapped, so that the picture holds no more
    // memory than in small pages, and the kernel cannot later fill that huge
    // page again (khugepaged does so within a mapping).
    std::uint8_t* const end = pixels + roundedUp(bytes, std::size_t(sysconf(_SC_PAGESIZE)));
    if (end < mapping + length) {
        end[-1] = 0;
        munmap(end, std::size_t(mapping + length - end));
    }
    *reinterpret_cast<std::size_t*>(mapping) = std::size_t(end - mapping);
    return QImage(pixels, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32, unmap, mapping);
}
#endif

} // namespace

QImage NewPictureImage(QSize size)
{
#ifdef __linux__
    // Pictures under half a huge page gain little from one.
    const std::size_t bytes = size.isEmpty() ? 0 : std::size_t(size.width()) * 4 * std::size_t(size.height());
    if (bytes >= kHugePage / 2) {
        QImage image = inHugePages(size, bytes);
        if (!image.isNull())
            return image;
    }
#endif
    return QImage(size, QImage::Format_RGB32);
}
