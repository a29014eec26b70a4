#include "autosave.h"

#include "exception.h"
#include "file.h"
#include "fileexception.h"
#include "mapdata.h"
#include "translation.h"
#include "workfilewriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString strLockName = QStringLiteral(".lock");
const QString strWorkFileName = QStringLiteral("workfile");
const QString strUntitled = QStringLiteral("untitled");
const QString strJournalEnd = QStringLiteral(".wok.tarvel-journal");

// The lock file of an autosave folder, opened; -1 when there is none.
int OpenLock(const QString& strFolder, int nFlags) {
    // O_NOFOLLOW makes the call fail on a symbolic link. O_CLOEXEC keeps the descriptor out of
    // programs the editor starts, which could otherwise hold the lock after the editor has ended.
    return ::open(QFile::encodeName(QDir(strFolder).filePath(strLockName)).constData(),
                  nFlags | O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Makes strFolder for the user alone. Throws CFileException.
void MakePrivateFolder(const QString& strFolder) {
    const QByteArray path = QFile::encodeName(strFolder);
    QDir().mkpath(QFileInfo(strFolder).absolutePath());
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw CFileException(CFileException::CauseFromErrno(errno), strFolder);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw CFileException(CFileException::accessDenied, strFolder);
    // An older editor made it readable by all.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        throw CFileException(CFileException::CauseFromErrno(errno), strFolder);
}

// Calls fn with the folder's descriptor and the name of each regular file directly in it:
// the files the editor writes there. A folder that is a link is left alone, as is anything
// in it that is no file of the editor's (a link, a folder).
template <typename Fn> void ForEachOwnFile(const QString& strFolder, Fn fn) {
    const int fd = ::open(QFile::encodeName(strFolder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* pDir = ::fdopendir(fd);
    if (pDir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* pEntry = ::readdir(pDir)) {
        struct stat st {};
        if (::fstatat(fd, pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(pEntry->d_name);
    }
    for (const QByteArray& name : names)
        fn(fd, name.constData());
    ::closedir(pDir);
}

// Removes what the editor wrote into an autosave folder, and the folder if that empties
// it.
void RemoveAutosaveFolder(const QString& strFolder) {
    ForEachOwnFile(strFolder, [](int fd, const char* pszName) { ::unlinkat(fd, pszName, 0); });
    ::rmdir(QFile::encodeName(strFolder).constData());
}

// Finishes the saves into an autosave folder that a kill cut short, so that the work
// file they were writing is there to offer.
void CompleteCutShortSaves(const QString& strFolder) {
    const QDir folder(strFolder);
    for (const QString& strJournal :
         folder.entryList({QStringLiteral(".*") + strJournalEnd},
                          QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QString strWok = strJournal.mid(1, strJournal.size() - 1 - strJournalEnd.size()) +
                               QStringLiteral(".wok");
        try {
            CFile::CompleteCommit(folder.filePath(strWok));
        } catch (const CException&) {
            // Left for the restore's Open to name, or for No to remove.
        }
    }
}

} // namespace

CAutosave::~CAutosave() {
    Remove();
}

CString CAutosave::RecoveryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/autosave");
}

void CAutosave::Save(const CMapData& map, const CString& strWorkFile) {
    if (m_strFolder.isEmpty()) {
        MakePrivateFolder(RecoveryFolder());
        const QString strFolder =
            QDir(RecoveryFolder())
                .filePath(QStringLiteral("%1-%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
        if (::mkdir(QFile::encodeName(strFolder).constData(), 0700) != 0)
            throw CFileException(CFileException::CauseFromErrno(errno), strFolder);
        m_fdLock = OpenLock(strFolder, O_CREAT);
        if (m_fdLock < 0 || ::flock(m_fdLock, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (m_fdLock >= 0)
                ::close(m_fdLock);
            m_fdLock = -1;
            RemoveAutosaveFolder(strFolder);
            throw CFileException(CFileException::CauseFromErrno(err), strFolder);
        }
        m_strFolder = strFolder;
    }

    const CString strBase = QFileInfo(strWorkFile).completeBaseName();
    const CString strName = strWorkFile.isEmpty() || strBase.isEmpty() ? strUntitled : strBase;
    // The images go along anew each time: a map's tileset may have changed under its name.
    QDir folder(m_strFolder);
    const QStringList kept = {strLockName, strWorkFileName, strName + QStringLiteral(".wok"),
                              strName + QStringLiteral(".map"), strName + QStringLiteral(".tile")};
    for (const QString& strEntry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!kept.contains(strEntry))
            folder.remove(strEntry);
    }
    // The path first: a work file that a kill leaves half saved is then offered as the
    // map of its own work file.
    const QByteArray path = strWorkFile.toUtf8();
    CFile file;
    file.Open(strWorkFileName, CFile::modeWrite, m_strFolder);
    file.Write(path.constData(), std::size_t(path.size()));
    file.Close();
    CWorkFileWriter::Write(map, m_strFolder, strName + QStringLiteral(".wok"), strName);
    // Written as other files are; the folder kept them from others meanwhile.
    ForEachOwnFile(m_strFolder,
                   [](int fd, const char* pszName) { ::fchmodat(fd, pszName, 0600, 0); });
}

void CAutosave::Adopt(const CLeftover& leftover) {
    // This run's own autosave goes even if the lock below cannot be had; the next Save then makes
    // a new folder.
    Remove();
    // O_CREAT, because a folder without a lock file also counts as left behind.
    const int fd = OpenLock(leftover.strFolder, O_CREAT);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fdLock = fd;
    m_strFolder = leftover.strFolder;
}

void CAutosave::Remove() {
    if (m_strFolder.isEmpty())
        return;
    // Removed while locked, so that no start takes it for one left behind.
    RemoveAutosaveFolder(m_strFolder);
    ::close(m_fdLock);
    m_fdLock = -1;
    m_strFolder.clear();
}

std::vector<CAutosave::CLeftover> CAutosave::FindLeftovers() {
    std::vector<std::pair<QDateTime, CLeftover>> found;
    const QDir recovery(RecoveryFolder());
    // A link among the folders leads out of the recovery folder: none is the editor's.
    for (const QFileInfo& entry :
         recovery.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString strFolder = entry.absoluteFilePath();
        // An editor that still runs holds its folder's lock.
        const int fd = OpenLock(strFolder, 0);
        const bool bLeft = fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!bLeft)
            continue;
        CompleteCutShortSaves(strFolder);
        const QFileInfoList woks = QDir(strFolder).entryInfoList({QStringLiteral("*.wok")},
                                                                 QDir::Files | QDir::NoSymLinks);
        if (woks.size() != 1)
            continue;
        QFile workFile(QDir(strFolder).filePath(strWorkFileName));
        const CString strWorkFile =
            workFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(workFile.readAll()) : CString();
        found.push_back(
            {woks[0].lastModified(),
             {strFolder, woks[0].absoluteFilePath(), strWorkFile, woks[0].lastModified()}});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CLeftover> leftovers;
    for (const auto& entry : found)
        leftovers.push_back(entry.second);
    return leftovers;
}

CString CAutosave::SavedWhen(const QDateTime& saved, const QDateTime& now) {
    const CString strWhen = saved.toString(
        saved.date() == now.date() ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"));
    // A clock set back shows a copy from the future as just saved.
    const qint64 nMinutes = std::max<qint64>(0, saved.secsTo(now)) / 60;
    CString strAgo;
    if (nMinutes < 1)
        strAgo = CTranslation::Text(QStringLiteral("less than a minute ago"));
    else if (nMinutes < 60)
        strAgo = nMinutes == 1 ? CTranslation::Text(QStringLiteral("1 minute ago"))
                               : CTranslation::Text(QStringLiteral("%1 minutes ago")).arg(nMinutes);
    else if (nMinutes < 48 * 60)
        strAgo = nMinutes < 120
                     ? CTranslation::Text(QStringLiteral("1 hour ago"))
                     : CTranslation::Text(QStringLiteral("%1 hours ago")).arg(nMinutes / 60);
    else
        strAgo = CTranslation::Text(QStringLiteral("%1 days ago")).arg(nMinutes / (24 * 60));
    return CTranslation::Text(QStringLiteral("saved %1, %2")).arg(strWhen, strAgo);
}

void CAutosave::Discard(const CLeftover& leftover) {
    RemoveAutosaveFolder(leftover.strFolder);
}
