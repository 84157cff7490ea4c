/*
 * Looks the child's name up in the caller's table and turns its result, or a std::exception, into
 * the exit status.
 */
#include "children.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int RunChildOf(int argc, char** argv, const Children& children)
{
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    // The argc test comes first, so argv[1] and argv[2] are read only when both are present.
    const auto child = argc == 3 && std::string_view(argv[1]) == "--child" ? children.find(argv[2]) : children.end();
    if (child == children.end()) {
        std::fprintf(stderr, "usage: %s --child NAME\n", program.c_str());
        return 2;
    }
    try {
        return child->second();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
        return 1;
    }
}
