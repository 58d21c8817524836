#pragma once

#include <string>
#include <vector>

// A target a benchmark's result is held against: the real time of one iteration in seconds of
// the benchmarks whose names begin with Name, or, with Counter, that counter's value.
struct TBenchTarget {
    std::string Name;
    std::string Counter;
    double AtMost = 0;
};

// Runs the benchmarks with at most 4 threads (the machine rule capped, as on a laptop) and
// prints, after the table, each result that has a target beside it, marked when it is missed.
int RunCatalogueBenchmarks(int argc, char** argv, const std::vector<TBenchTarget>& Targets = {});
