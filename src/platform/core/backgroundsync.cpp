/*
 * Runs fdatasync on a thread of its own, driven by two flags under one mutex, and keeps the first
 * error for Finish to return.
 */
#include "backgroundsync.h"

#include <cerrno>
#include <unistd.h>

CBackgroundSync::CBackgroundSync(int fd) : m_fd(fd), m_thread(&CBackgroundSync::Run, this) {}

CBackgroundSync::~CBackgroundSync() {
    Finish();
}

void CBackgroundSync::Request() {
    {
        std::lock_guard lock(m_mutex);
        m_bRequested = true;
    }
    m_changed.notify_one();
}

int CBackgroundSync::Finish() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    return m_nError;
}

void CBackgroundSync::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bRequested || m_bStop; });
        // A pending request is served even after the stop flag is set, so Finish waits for it too.
        if (!m_bRequested)
            return;
        // Cleared before the sync, so requests made during it lead to one more.
        m_bRequested = false;
        lock.unlock();
        // A file system that cannot sync (EINVAL) is no failure, as at the commit.
        const int nError = ::fdatasync(m_fd) == 0 || errno == EINVAL ? 0 : errno;
        lock.lock();
        if (m_nError == 0)
            m_nError = nError;
    }
}
