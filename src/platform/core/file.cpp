#include "file.h"

#include "fileexception.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t NewFileMode(const QByteArray& target) {
    struct stat st {};
    if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Files are opened without sharing: a path open in one CFile cannot be opened in another.
QSet<QString>& OpenPaths() {
    static QSet<QString> paths;
    return paths;
}

} // namespace

CFile::~CFile() {
    Abort();
}

void CFile::Open(const CString& strFileName, OpenFlags nFlags, const CString& strFolder) {
    Abort();
    if (strFileName.isEmpty() || strFileName.contains(QChar(0)))
        throw CFileException::OnOpen(CFileException::badPath, strFileName);
    const QString joined = strFolder.isEmpty() || QDir::isAbsolutePath(strFileName)
                               ? strFileName
                               : QDir(strFolder).filePath(strFileName);
    m_strPath = QFileInfo(joined).absoluteFilePath();
    m_nFlags = nFlags;
    const QByteArray target = QFile::encodeName(m_strPath);
    if (OpenPaths().contains(m_strPath))
        throw CFileException::OnOpen(CFileException::sharingViolation, strFileName);

    if (nFlags == modeRead) {
        m_fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            const int err = errno;
            // A missing folder is a bad path, a missing file in an existing folder is not found.
            const bool folderMissing =
                err == ENOENT && !QFileInfo(QFileInfo(m_strPath).absolutePath()).isDir();
            throw CFileException::OnOpen(folderMissing ? CFileException::badPath
                                                       : CFileException::CauseFromErrno(err),
                                         strFileName);
        }
        struct stat st {};
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            throw CFileException::OnOpen(CFileException::accessDenied, strFileName);
        }
        OpenPaths().insert(m_strPath);
        return;
    }

    // The replacement goes through the folder, so check the file's own protection first.
    const QFileInfo existing(m_strPath);
    if (existing.isDir() || (existing.exists() && ::access(target.constData(), W_OK) != 0))
        throw CFileException::OnOpen(CFileException::accessDenied, strFileName);
    const QFileInfo info(m_strPath);
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
        const int err = errno;
        throw CFileException::OnOpen(err == ENOENT ? CFileException::badPath
                                                   : CFileException::CauseFromErrno(err),
                                     strFileName);
    }
    m_tempPath = pattern;
    ::fchmod(m_fd, NewFileMode(target));
    OpenPaths().insert(m_strPath);
}

std::size_t CFile::Read(void* pBuffer, std::size_t nCount) {
    auto* p = static_cast<char*>(pBuffer);
    std::size_t done = 0;
    while (done < nCount) {
        const ssize_t n = ::read(m_fd, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowFromErrno(errno);
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

void CFile::Write(const void* pBuffer, std::size_t nCount) {
    const auto* p = static_cast<const char*>(pBuffer);
    std::size_t done = 0;
    while (done < nCount) {
        const ssize_t n = ::write(m_fd, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            Abort();
            ThrowFromErrno(err);
        }
        done += std::size_t(n);
    }
}

void CFile::Close() {
    if (m_fd < 0)
        return;
    if (m_nFlags == modeRead) {
        Release();
        return;
    }
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        const int err = errno;
        Abort();
        ThrowFromErrno(err);
    }
    const int closed = Release();
    const int closeErr = errno;
    if (closed != 0 || ::rename(m_tempPath.constData(), QFile::encodeName(m_strPath)) != 0) {
        const int err = closed != 0 ? closeErr : errno;
        ::unlink(m_tempPath.constData());
        m_tempPath.clear();
        ThrowFromErrno(err);
    }
    m_tempPath.clear();
}

int CFile::Release() {
    OpenPaths().remove(m_strPath);
    const int closed = ::close(m_fd);
    m_fd = -1;
    return closed;
}

void CFile::Abort() {
    if (m_fd >= 0)
        Release();
    if (!m_tempPath.isEmpty()) {
        ::unlink(m_tempPath.constData());
        m_tempPath.clear();
    }
}

void CFile::ThrowFromErrno(int nErrno) const {
    throw CFileException(CFileException::CauseFromErrno(nErrno), m_strPath);
}
