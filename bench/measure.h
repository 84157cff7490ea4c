#pragma once

// What every measurement shares: one clock for all processes, the resident
// memory, medians and the "name value" lines the programs print.

#include <cstdint>
#include <vector>

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process.
std::int64_t MonotonicNs();

// This process's resident memory (VmRSS) in KiB.
long ResidentKiB();

double Median(std::vector<double> values);

// Prints "name value" on stdout and flushes it.
void Report(const char* name, double value);
