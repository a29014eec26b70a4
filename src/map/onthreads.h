#pragma once

#include <cstddef>
#include <functional>

// How many threads share nWork units of work: one for every nPerThread, at least one and
// at most eight or the machine's cores.
unsigned ThreadsFor(std::size_t nWork, std::size_t nPerThread);

// Runs fn(0) .. fn(nThreads - 1) on nThreads threads (fn(0) on this one) and waits for
// them; the first exception any of them threw is thrown again here.
void RunOnThreads(unsigned nThreads, const std::function<void(unsigned)>& fn);
