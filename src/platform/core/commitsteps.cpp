/*
 * Names hidden temporary files, moves them onto their targets and forces folder entries to disk.
 * IsTempNameOf recognises just the names that TempPrefix and RandomTempName build, so both sides
 * must keep using the same tag, length and alphabet. PlaceFile reports failure by return value,
 * while SyncFolder throws.
 */
#include "commitsteps.h"

#include "fileexception.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char szTempTag[] = ".tarvel-";
constexpr int nTempRandom = 6;
constexpr char szTempChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

QByteArray TempPrefix(const QFileInfo& target) {
    return QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) +
           szTempTag;
}

QByteArray RandomTempName(const QByteArray& prefix) {
    QByteArray name = prefix;
    // sizeof counts the terminating zero, and bounded() excludes its limit, so the index runs from
    // 0 to 61 over the 62 characters.
    for (int i = 0; i < nTempRandom; ++i)
        name += szTempChars[QRandomGenerator::global()->bounded(int(sizeof szTempChars - 1))];
    return name;
}

bool IsTempNameOf(const char* pszName, const QString& strTargetName) {
    const QByteArray prefix = QFile::encodeName(QStringLiteral(".") + strTargetName) + szTempTag;
    const std::size_t nPrefix = std::size_t(prefix.size());
    // For a.txt, ".a.txt.tarvel-Ab12Cd" matches and ".a.txt.tarvel-Ab12C" fails on its length. The
    // length test comes first, so that pszName + nPrefix stays inside the string.
    return std::strlen(pszName) == nPrefix + nTempRandom &&
           std::strncmp(pszName, prefix.constData(), nPrefix) == 0 &&
           std::strspn(pszName + nPrefix, szTempChars) == std::size_t(nTempRandom);
}

int PlaceFile(const QByteArray& temp, const QByteArray& target, bool bReplace, bool* pbPlaced) {
    *pbPlaced = false;
    if (bReplace) {
        // rename swaps the file in one step, so the target's name never goes missing in between.
        if (::rename(temp.constData(), target.constData()) != 0)
            return errno;
        *pbPlaced = true;
        return 0;
    }
    // Never over a file that has appeared meanwhile.
    int placed =
        ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // Some file systems and kernels lack RENAME_NOREPLACE. link also fails with EEXIST instead of
    // replacing, and the unlink below then removes the temporary name.
    if (placed != 0 && (errno == EINVAL || errno == ENOSYS))
        placed = ::link(temp.constData(), target.constData());
    // A taken name is no error: the result is 0 with *pbPlaced false. After a successful renameat2
    // the temporary name is already gone and the unlink finds nothing.
    if (placed != 0 && errno != EEXIST)
        return errno;
    *pbPlaced = placed == 0;
    ::unlink(temp.constData());
    return 0;
}

void SyncFolder(const QString& strFolder) {
    const int fd =
        ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int synced = ::fsync(fd);
    // Saved at once, because close may change errno.
    const int err = errno;
    ::close(fd);
    // EINVAL and EROFS mean that the folder's file system does not support syncing it, which is
    // tolerated.
    if (synced != 0 && err != EINVAL && err != EROFS)
        throw CFileException(CFileException::CauseFromErrno(err), strFolder);
}
