#pragma once

#include "wintypes.h"

// Lets one process at a time commit the files whose last one is a given file: an advisory
// lock (flock) on a hidden lock file beside it, which the kernel releases when its holder
// dies. A process that finds the lock held waits up to ten seconds for it.
class CCommitLock {
public:
    // Takes the lock of strLastTarget (an absolute path). Throws CFileException: the file
    // "is being saved by another program" when the wait runs out.
    explicit CCommitLock(const CString& strLastTarget);
    CCommitLock(const CCommitLock&) = delete;
    CCommitLock& operator=(const CCommitLock&) = delete;
    // Removes the lock file and releases the lock.
    ~CCommitLock();

private:
    QByteArray m_path;
    int m_fd = -1;
};
