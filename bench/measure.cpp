/*
 * Takes time and memory readings from the kernel, and reduces and prints samples.
 */
#include "measure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <time.h>

std::int64_t MonotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast comes before the multiplication, so the product is computed in 64 bits even where
    // time_t is narrower.
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long ResidentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        throw std::runtime_error("cannot read /proc/self/status");
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        // For "VmRSS:   5120 kB", strtol skips the blanks after the six-character prefix and stops
        // at the unit, giving 5120.
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    if (kib < 0)
        throw std::runtime_error("no VmRSS in /proc/self/status");
    return kib;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        throw std::runtime_error("no samples");
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // Sorted samples 1, 3, 4, 10 have middle 2 and give (3 + 4) / 2 = 3.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Report(const char* name, double value)
{
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}
