// The unwinder of the static libgcc that the portable programs carry asks
// glibc's _dl_find_object where the exception tables of an address's object
// are. glibc has it only from 2.35 on, which would make the programs need a
// glibc newer than 2.34. This definition, in the program itself, answers the
// same question from the loaded objects' program headers, as the unwinder did
// before 2.35. The linker hands the unwinder's calls to it (LINKER:--wrap,
// portable/CMakeLists.txt), so that the programs ask glibc for no
// _dl_find_object, and glibc's own calls stay with its own.

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>

namespace {

struct Search {
    std::uintptr_t address;
    dl_find_object* result;
};

int visit(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    std::uintptr_t start = UINTPTR_MAX, end = 0;
    bool inside = false;
    void* ehFrame = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        if (header.p_type == PT_LOAD) {
            const std::uintptr_t finish = begin + header.p_memsz;
            inside = inside || (search->address >= begin && search->address < finish);
            start = std::min(start, begin);
            end = std::max(end, finish);
        } else if (header.p_type == PT_GNU_EH_FRAME) {
            ehFrame = reinterpret_cast<void*>(begin);
        }
    }
    if (!inside)
        return 0;
    *search->result = {};
    search->result->dlfo_map_start = reinterpret_cast<void*>(start);
    search->result->dlfo_map_end = reinterpret_cast<void*>(end);
    search->result->dlfo_eh_frame = ehFrame;
    return 1;
}

} // namespace

extern "C" int __wrap__dl_find_object(void* address, dl_find_object* result) noexcept
{
    Search search { reinterpret_cast<std::uintptr_t>(address), result };
    return dl_iterate_phdr(visit, &search) ? 0 : -1;
}
