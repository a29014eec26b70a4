#pragma once

#include <cstdint>

// What long work tells the one who waits for it: how far it got, and whether to go on. The
// work calls it from the thread that started it, now and then, and stops when it answers
// false, changing nothing.
class CProgress {
public:
    CProgress() = default;
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;
    virtual ~CProgress() = default;

    // nDone of nTotal units are done; false asks the work to stop.
    virtual bool Continue(std::int64_t nDone, std::int64_t nTotal) = 0;
};
