#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Puts a file being written on disk on a thread of its own (fdatasync), while its writer
// goes on, so that the final sync waits only for what was written since. On a virtual
// disk the sync's cache flush costs about as much as writing, so a sync started at the end
// alone would wait for the whole file.
class CBackgroundSync {
public:
    // fd must stay open until Finish has returned.
    explicit CBackgroundSync(int fd);
    CBackgroundSync(const CBackgroundSync&) = delete;
    CBackgroundSync& operator=(const CBackgroundSync&) = delete;
    ~CBackgroundSync();

    // Asks for a sync of what was written so far; one still running takes the request
    // once it ends.
    void Request();
    // Waits for every sync asked for and returns the errno of the first that failed (0
    // when all succeeded): the system reports a failed sync to its caller only, so its
    // error must not be lost.
    int Finish();

private:
    void Run();

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bRequested = false, m_bStop = false;
    int m_nError = 0;
    std::thread m_thread;
};
