#include "file.h"

#include "backgroundsync.h"
#include "commitjournal.h"
#include "commitlock.h"
#include "commitsteps.h"
#include "fileexception.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t NewFileMode(const QByteArray& target) {
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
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

// Unnamed files are linked into the folder through /proc at commit time.
bool CanLinkUnnamedFiles() {
    static const bool bCan = ::access("/proc/self/fd", X_OK) == 0;
    return bCan;
}

bool IsJournalName(const char* pszName) {
    static constexpr char szJournalEnd[] = ".tarvel-journal";
    const std::size_t nName = std::strlen(pszName), nEnd = sizeof szJournalEnd - 1;
    return pszName[0] == '.' && nName > nEnd &&
           std::strcmp(pszName + nName - nEnd, szJournalEnd) == 0;
}

// A temporary file of the target's that no process is writing any more: a writer holds
// a lock on its temporary file until it is committed or dropped, and the lock ends with
// the writer's process. While the folder holds the journal of a commit cut short, its
// files are left for the commit's completion.
void RemoveStaleTemporaries(const QFileInfo& target) {
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    DIR* pDir = ::opendir(folder.constData());
    if (pDir == nullptr)
        return;
    const int dirFd = ::dirfd(pDir);
    std::vector<QByteArray> stale;
    bool bJournal = false;
    while (const dirent* pEntry = ::readdir(pDir)) {
        bJournal = bJournal || IsJournalName(pEntry->d_name);
        if (IsTempNameOf(pEntry->d_name, target.fileName()))
            stale.emplace_back(pEntry->d_name);
    }
    for (const QByteArray& name : bJournal ? std::vector<QByteArray>() : stale) {
        const int fd =
            ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::closedir(pDir);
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

CFile::CFile() = default;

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
    // The replacement goes through the folder, so check the file's own protection first. A
    // symbolic link is replaced itself, its target left alone.
    const QFileInfo info(m_strPath);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw CFileException::OnOpen(CFileException::accessDenied, m_strFileName);
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            throw CFileException::OnOpen(CFileException::notRegularFile, m_strFileName);
        if (m_nFlags == modeWrite &&
            ((S_ISREG(st.st_mode) && ::access(target.constData(), W_OK) != 0) ||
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
        QByteArray pattern = TempPrefix(info) + "XXXXXX";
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

void CFile::StartWriteBack() {
    if (!m_pWriteBack)
        m_pWriteBack = std::make_unique<CBackgroundSync>(m_fd);
    m_pWriteBack->Request();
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
        if (files.size() == 1) {
            files[0]->Place();
        } else {
            CCommitLock lock(files.back()->m_strPath);
            const CCommitJournal journal(files.back()->m_strPath);
            journal.CompleteLeftover();
            PlaceJournaled(files, journal);
        }
    } catch (...) {
        for (CFile* pFile : files)
            pFile->Abort();
        throw;
    }
    for (CFile* pFile : files)
        pFile->CloseDescriptors();
    if (files.size() == 1)
        SyncFolders(files);
}

void CFile::SyncFolders(const std::vector<CFile*>& files) {
    QStringList folders;
    for (const CFile* pFile : files) {
        const QString strFolder = QFileInfo(pFile->m_strPath).absolutePath();
        if (!folders.contains(strFolder))
            folders << strFolder;
    }
    for (const QString& strFolder : folders)
        SyncFolder(strFolder);
}

void CFile::PlaceJournaled(const std::vector<CFile*>& files, const CCommitJournal& journal) {
    // Each replaced file keeps a second name while the renames run, for the rollback.
    std::vector<CCommitJournal::Entry> entries;
    for (const CFile* pFile : files) {
        struct stat st {};
        const bool bOld = pFile->m_nFlags == modeWrite &&
                          ::lstat(pFile->m_target.constData(), &st) == 0 && S_ISREG(st.st_mode);
        entries.push_back(
            {pFile->m_tempPath, pFile->m_target,
             bOld ? RandomTempName(TempPrefix(QFileInfo(pFile->m_strPath))) : QByteArray(),
             pFile->m_nFlags == modeWrite});
    }
    journal.Begin(entries);
    std::vector<bool> backedUp;
    for (const CCommitJournal::Entry& entry : entries)
        backedUp.push_back(entry.backup.isEmpty() ||
                           ::link(entry.target.constData(), entry.backup.constData()) == 0);
    const auto dropBackups = [&] {
        for (const CCommitJournal::Entry& entry : entries) {
            if (!entry.backup.isEmpty())
                ::unlink(entry.backup.constData());
        }
    };

    // Only the renames here, so that the journal is needed only across a few system calls.
    std::size_t nPlaced = 0;
    try {
        for (; nPlaced < files.size(); ++nPlaced)
            files[nPlaced]->Place();
    } catch (...) {
        // The files placed so far go back to their old content, or away if they are new.
        for (std::size_t i = 0; i < nPlaced; ++i) {
            const CCommitJournal::Entry& entry = entries[i];
            if (!entry.backup.isEmpty() && backedUp[i])
                ::rename(entry.backup.constData(), entry.target.constData());
            else if (entry.backup.isEmpty() && files[i]->m_bPlaced)
                ::unlink(entry.target.constData());
        }
        journal.End();
        dropBackups();
        throw;
    }
    // The new names on disk before the journal goes: a power cut must not leave old files
    // without the journal that would complete them.
    SyncFolders(files);
    journal.End();
    dropBackups();
}

void CFile::CompleteCommit(const CString& strLastTarget) {
    const CString strPath = QFileInfo(strLastTarget).absoluteFilePath();
    if (!CCommitJournal(strPath).Exists())
        return;
    CCommitLock lock(strPath);
    CCommitJournal(strPath).CompleteLeftover();
}

void CFile::Prepare() {
    if (m_pWriteBack) {
        const int nError = m_pWriteBack->Finish();
        m_pWriteBack.reset();
        if (nError != 0)
            ThrowFromErrno(nError);
    }
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        ThrowFromErrno(errno);
    m_target = QFile::encodeName(m_strPath);
    // Held open across the renames, the replaced file is freed after them, not inside them.
    if (m_nFlags == modeWrite)
        m_oldFd = ::open(m_target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (!m_tempPath.isEmpty())
        return;
    // An unnamed file gets a hidden name, so that the commit itself is a rename and a
    // journal can name it.
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(m_fd);
    const QByteArray prefix = TempPrefix(QFileInfo(m_strPath));
    for (int nTry = 0;; ++nTry) {
        const QByteArray name = RandomTempName(prefix);
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            m_tempPath = name;
            return;
        }
        if (errno != EEXIST || nTry == 100)
            ThrowFromErrno(errno);
    }
}

void CFile::Place() {
    if (const int err = PlaceFile(m_tempPath, m_target, m_nFlags == modeWrite, &m_bPlaced))
        ThrowFromErrno(err);
    m_tempPath.clear();
}

int CFile::Release() {
    m_pWriteBack.reset();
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
