#include "file.h"

#include "fileexception.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden temporary files are named ".TARGET.tarvel-XXXXXX".
constexpr char szTempTag[] = ".tarvel-";
constexpr int nTempRandom = 6;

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

QByteArray TempPrefix(const QFileInfo& target) {
    return QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) +
           szTempTag;
}

QByteArray RandomTempName(const QByteArray& prefix) {
    static const char szChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = prefix;
    for (int i = 0; i < nTempRandom; ++i)
        name += szChars[QRandomGenerator::global()->bounded(int(sizeof szChars - 1))];
    return name;
}

// Unnamed files are linked into the folder through /proc at commit time.
bool CanLinkUnnamedFiles() {
    static const bool bCan = ::access("/proc/self/fd", X_OK) == 0;
    return bCan;
}

// A temporary file of the target's that no process is writing any more: a writer holds
// a lock on its temporary file until it is committed or dropped, and the lock ends with
// the writer's process.
void RemoveStaleTemporaries(const QFileInfo& target) {
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray prefix =
        QFile::encodeName(QStringLiteral(".") + target.fileName()) + szTempTag;
    DIR* pDir = ::opendir(folder.constData());
    if (pDir == nullptr)
        return;
    const int dirFd = ::dirfd(pDir);
    while (const dirent* pEntry = ::readdir(pDir)) {
        const char* pszName = pEntry->d_name;
        if (std::strlen(pszName) != std::size_t(prefix.size() + nTempRandom) ||
            std::strncmp(pszName, prefix.constData(), std::size_t(prefix.size())) != 0)
            continue;
        const int fd = ::openat(dirFd, pszName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, pszName, 0);
        ::close(fd);
    }
    ::closedir(pDir);
}

void SyncFolder(const QString& strFolder) {
    const int fd =
        ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int synced = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (synced != 0 && err != EINVAL && err != EROFS)
        throw CFileException(CFileException::CauseFromErrno(err), strFolder);
}

// In a folder with the sticky bit (as /tmp), only the file's owner, the folder's owner or a
// privileged user may replace a file. Found out by the rename, the refusal would come after
// the files before it in a commit had been replaced.
bool StickyFolderForbids(const QString& strFolder, const struct stat& file) {
    struct stat folder {};
    if (::stat(QFile::encodeName(strFolder).constData(), &folder) != 0 ||
        (folder.st_mode & S_ISVTX) == 0)
        return false;
    const uid_t uid = ::geteuid();
    return uid != 0 && uid != file.st_uid && uid != folder.st_uid;
}

} // namespace

CFile::~CFile() {
    Abort();
}

void CFile::Open(const CString& strFileName, OpenFlags nFlags, const CString& strFolder) {
    Abort();
    m_strFileName = strFileName;
    m_bPlaced = false;
    if (strFileName.isEmpty() || HasControlCharacter(strFileName))
        throw CFileException::OnOpen(CFileException::badPath, strFileName);
    const QString joined = strFolder.isEmpty() || QDir::isAbsolutePath(strFileName)
                               ? strFileName
                               : QDir(strFolder).filePath(strFileName);
    m_strPath = QFileInfo(joined).absoluteFilePath();
    m_nFlags = nFlags;
    if (OpenPaths().contains(m_strPath))
        throw CFileException::OnOpen(CFileException::sharingViolation, strFileName);
    const QByteArray target = QFile::encodeName(m_strPath);
    if (nFlags == modeRead)
        OpenForReading(target);
    else
        OpenForWriting(target);
    OpenPaths().insert(m_strPath);
}

void CFile::OpenForReading(const QByteArray& target) {
    const auto refuse = [&](CFileException::Cause cause) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        throw CFileException::OnOpen(cause, m_strFileName);
    };
    // Devices are refused before they are opened (opening one can have effects of its
    // own); a FIFO would block the open, hence O_NONBLOCK until the file is known regular.
    struct stat st {};
    if (::stat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        refuse(CFileException::notRegularFile);
    m_fd = ::open(target.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        // A missing folder is a bad path, a missing file in an existing folder is not found.
        const bool folderMissing =
            err == ENOENT && !QFileInfo(QFileInfo(m_strPath).absolutePath()).isDir();
        refuse(folderMissing ? CFileException::badPath : CFileException::CauseFromErrno(err));
    }
    if (::fstat(m_fd, &st) != 0)
        refuse(CFileException::CauseFromErrno(errno));
    if (S_ISDIR(st.st_mode))
        refuse(CFileException::accessDenied);
    if (!S_ISREG(st.st_mode))
        refuse(CFileException::notRegularFile);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

void CFile::OpenForWriting(const QByteArray& target) {
    // The replacement goes through the folder, so check the file's own protection first.
    const QFileInfo info(m_strPath);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw CFileException::OnOpen(CFileException::accessDenied, m_strFileName);
        if (!S_ISREG(st.st_mode))
            throw CFileException::OnOpen(CFileException::notRegularFile, m_strFileName);
        if (m_nFlags == modeWrite && (::access(target.constData(), W_OK) != 0 ||
                                      StickyFolderForbids(info.absolutePath(), st)))
            throw CFileException::OnOpen(CFileException::accessDenied, m_strFileName);
    }
    RemoveStaleTemporaries(info);
    const mode_t mode = NewFileMode(target);
    int err = EOPNOTSUPP;
    if (CanLinkUnnamedFiles()) {
        m_fd = ::open(QFile::encodeName(info.absolutePath()).constData(),
                      O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        err = errno;
    }
    if (m_fd < 0 && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
        // No unnamed files here: a hidden temporary file beside the target.
        QByteArray pattern = TempPrefix(info) + QByteArray(nTempRandom, 'X');
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        err = errno;
        if (m_fd >= 0)
            m_tempPath = pattern;
    }
    if (m_fd < 0) {
        throw CFileException::OnOpen(err == ENOENT ? CFileException::badPath
                                                   : CFileException::CauseFromErrno(err),
                                     m_strFileName);
    }
    // The lock tells other writers' clean-up that this temporary file is in use.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    ::fchmod(m_fd, mode);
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

std::uint64_t CFile::GetLength() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        ThrowFromErrno(errno);
    return std::uint64_t(st.st_size);
}

void CFile::Close() {
    if (m_fd < 0)
        return;
    if (m_nFlags == modeRead) {
        Release();
        return;
    }
    CommitTogether({this});
}

void CFile::CommitTogether(const std::vector<CFile*>& files) {
    try {
        for (CFile* pFile : files)
            pFile->Prepare();
        // Only the renames here, so that a kill can mix old and new files only in a window a
        // few system calls wide. A failure leaves the files before it committed.
        for (CFile* pFile : files)
            pFile->Place();
    } catch (...) {
        for (CFile* pFile : files)
            pFile->Abort();
        throw;
    }
    std::vector<QString> folders;
    for (CFile* pFile : files) {
        pFile->CloseDescriptors();
        const QString strFolder = QFileInfo(pFile->m_strPath).absolutePath();
        if (std::find(folders.begin(), folders.end(), strFolder) == folders.end())
            folders.push_back(strFolder);
    }
    for (const QString& strFolder : folders)
        SyncFolder(strFolder);
}

void CFile::Prepare() {
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        ThrowFromErrno(errno);
    m_target = QFile::encodeName(m_strPath);
    m_procPath = "/proc/self/fd/" + QByteArray::number(m_fd);
    // Held open across the renames, the replaced file is freed after them, not inside them.
    if (m_nFlags == modeWrite)
        m_oldFd = ::open(m_target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (!m_tempPath.isEmpty() || m_nFlags == modeWriteNew)
        return;
    // An unnamed file gets a hidden name, so that the commit itself is a rename.
    const QByteArray prefix = TempPrefix(QFileInfo(m_strPath));
    for (int nTry = 0;; ++nTry) {
        const QByteArray name = RandomTempName(prefix);
        if (::linkat(AT_FDCWD, m_procPath.constData(), AT_FDCWD, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            m_tempPath = name;
            return;
        }
        if (errno != EEXIST || nTry == 100)
            ThrowFromErrno(errno);
    }
}

void CFile::Place() {
    const char* pszTarget = m_target.constData();
    if (m_nFlags == modeWrite) {
        if (::rename(m_tempPath.constData(), pszTarget) != 0)
            ThrowFromErrno(errno);
        m_tempPath.clear();
        m_bPlaced = true;
        return;
    }
    // A new file: linked in, never over a file that has appeared meanwhile.
    int placed = 0;
    if (m_tempPath.isEmpty()) {
        placed = ::linkat(AT_FDCWD, m_procPath.constData(), AT_FDCWD, pszTarget, AT_SYMLINK_FOLLOW);
    } else {
        placed =
            ::renameat2(AT_FDCWD, m_tempPath.constData(), AT_FDCWD, pszTarget, RENAME_NOREPLACE);
        if (placed != 0 && (errno == EINVAL || errno == ENOSYS))
            placed = ::link(m_tempPath.constData(), pszTarget);
    }
    if (placed != 0 && errno != EEXIST)
        ThrowFromErrno(errno);
    m_bPlaced = placed == 0;
    if (!m_tempPath.isEmpty()) {
        ::unlink(m_tempPath.constData());
        m_tempPath.clear();
    }
}

int CFile::Release() {
    if (m_fd < 0)
        return 0;
    OpenPaths().remove(m_strPath);
    const int closed = ::close(m_fd);
    m_fd = -1;
    return closed;
}

void CFile::CloseDescriptors() {
    Release();
    if (m_oldFd >= 0)
        ::close(m_oldFd);
    m_oldFd = -1;
}

void CFile::Abort() {
    CloseDescriptors();
    if (!m_tempPath.isEmpty()) {
        ::unlink(m_tempPath.constData());
        m_tempPath.clear();
    }
}

void CFile::ThrowFromErrno(int nErrno) const {
    throw CFileException(CFileException::CauseFromErrno(nErrno), m_strPath);
}
