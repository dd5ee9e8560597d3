// Timing a piece of work, as the benchmarks print it.
#pragma once

#include <chrono>

namespace bench {

// Milliseconds `work` takes, once.
template <typename F>
double Milliseconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count();
}

}  // namespace bench
