// Throws an exception through frames of the program and of libstdc++ and
// catches it: exits 0 where the unwinder that the portable programs carry
// finds the frames' tables (dl_find_object.cpp), and is ended by
// std::terminate where it does not.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

[[gnu::noinline]] void deepest(int depth)
{
    if (depth == 0)
        std::vector<int>().at(1); // throws std::out_of_range from inside libstdc++
    deepest(depth - 1);
    std::puts("not reached");
}

} // namespace

int main()
{
    try {
        deepest(3);
    } catch (const std::out_of_range&) {
        std::puts("caught");
        return 0;
    }
    return 1;
}
