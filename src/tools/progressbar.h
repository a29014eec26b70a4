#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A progress bar on stderr for one command's work, shown only when stderr is a terminal and
// only once the work has taken half a second, redrawn about ten times a second on a thread
// of its own and cleared when the work ends. Until SetFraction is first called the share
// done is unknown, and the bar shows that something runs and for how long.
class CProgressBar {
public:
    explicit CProgressBar(std::string strWhat);
    ~CProgressBar();
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;

    // The share of the work done, from 0 to 1; callable from any thread.
    void SetFraction(double dFraction);

private:
    void Run();
    // The bar's line for the time that has passed, fitted to nColumns.
    std::string Line(double dSeconds, int nColumns) const;

    const std::string m_strWhat;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // The share done in thousandths; negative while unknown.
    std::atomic<int> m_nPermille = -1;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bEnded = false;
    std::thread m_thread;
};
