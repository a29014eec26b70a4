#include "commitlock.h"

#include "fileexception.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int nWaitMillis = 10000;
constexpr int nPollMillis = 10;

} // namespace

CCommitLock::CCommitLock(const CString& strLastTarget) {
    const QFileInfo target(strLastTarget);
    m_path = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                               QStringLiteral(".tarvel-lock"));
    const QDeadlineTimer deadline(nWaitMillis);
    for (;;) {
        // Not blocked by a FIFO in its place, nor led elsewhere by a link.
        m_fd = ::open(m_path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      0644);
        struct stat opened {};
        const int err = m_fd < 0 || ::fstat(m_fd, &opened) != 0 ? errno : 0;
        if (err != 0 || !S_ISREG(opened.st_mode)) {
            if (m_fd >= 0)
                ::close(m_fd);
            const bool bForeign = err == 0 || err == ELOOP || err == EISDIR;
            throw CFileException(bForeign ? CFileException::notSaveLock
                                          : CFileException::CauseFromErrno(err),
                                 QFile::decodeName(m_path));
        }
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                ::close(m_fd);
                m_fd = -1;
                throw CFileException(CFileException::beingSaved, target.fileName());
            }
            QThread::msleep(nPollMillis);
        }
        // The holder before may have removed the file it locked, and another process may
        // hold a new one by that name: only a lock on the file the name still gives counts.
        struct stat held {
        }, named{};
        if (::fstat(m_fd, &held) == 0 && ::lstat(m_path.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return;
        ::close(m_fd);
    }
}

CCommitLock::~CCommitLock() {
    // Removed while still held, so that a waiter that then gets the lock sees it is stale.
    ::unlink(m_path.constData());
    ::close(m_fd);
}
