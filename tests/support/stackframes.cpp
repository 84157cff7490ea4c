/*
 * Captures the calling thread's stack and resolves each address to a function name and a file,
 * leaving either empty where the dynamic linker knows none.
 */
#include "stackframes.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>

QList<StackFrame> StackHere()
{
    void* addresses[128];
    const int depth = backtrace(addresses, 128);
    QList<StackFrame> frames;
    // Entry 0 is this function itself.
    for (int i = 1; i < depth; ++i) {
        Dl_info info {};
        StackFrame frame;
        if (dladdr(addresses[i], &info)) {
            frame.file = QString::fromLocal8Bit(info.dli_fname ? info.dli_fname : "");
            if (info.dli_sname) {
                int status = 0;
                char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                frame.function = QString::fromLatin1(status == 0 ? demangled : info.dli_sname);
                // The demangler allocates with malloc; on failure it returns null, which free
                // accepts.
                std::free(demangled);
            }
        }
        frames.append(frame);
    }
    return frames;
}
