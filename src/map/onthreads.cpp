/*
 * Sizes a group of threads to the work and runs a function on them, carrying a failure back to the
 * calling thread.
 */
#include "onthreads.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

unsigned ThreadsFor(std::size_t nWork, std::size_t nPerThread) {
    // hardware_concurrency() may return 0 when the number is unknown; the clamp makes that 1.
    const unsigned nMost = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // With 1000 per thread, 2500 units give 2 threads and 500 give 1. nPerThread must not be 0.
    return unsigned(std::clamp<std::size_t>(nWork / nPerThread, 1, nMost));
}

void RunOnThreads(unsigned nThreads, const std::function<void(unsigned)>& fn) {
    std::mutex mutex;
    std::exception_ptr failure;
    const auto run = [&](unsigned i) {
        // An exception leaving a thread's function would end the program.
        try {
            fn(i);
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        // Leaving this block joins the threads, so failure can be read below without the lock.
        std::vector<std::jthread> threads;
        for (unsigned i = 1; i < nThreads; ++i)
            threads.emplace_back(run, i);
        run(0);
    }
    if (failure)
        std::rethrow_exception(failure);
}
