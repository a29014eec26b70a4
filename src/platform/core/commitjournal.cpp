/*
 * Lets a commit of several files be finished after a kill: the renames to do are put on disk as
 * text before the first one runs, and a later process repeats those still open. CFile calls
 * CompleteLeftover, then Begin, then does its renames and calls End, all under the commit's lock.
 * Each line holds the word replace or new and the temporary, target and backup names, separated by
 * tabs and relative to the journal's folder. Read checks this text strictly, since it decides
 * which files are renamed and deleted.
 */
#include "commitjournal.h"

#include "commitsteps.h"
#include "file.h"
#include "fileexception.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char szHeading[] = "tarvel commit journal";
constexpr char szReplace[] = "replace";
constexpr char szNew[] = "new";
// A journal names a handful of files.
constexpr std::size_t nMaxJournalBytes = 64 * 1024;

bool Exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace

// For /a/b.txt the journal is /a/.b.txt.tarvel-journal.
CCommitJournal::CCommitJournal(const CString& strLastTarget) {
    const QFileInfo target(strLastTarget);
    m_strFolder = target.absolutePath();
    m_strPath =
        m_strFolder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".tarvel-journal");
}

bool CCommitJournal::Exists() const {
    return ::Exists(QFile::encodeName(m_strPath));
}

void CCommitJournal::Begin(const std::vector<Entry>& entries) const {
    const QDir folder(m_strFolder);
    // An empty backup must stay empty, as it tells that there is no old file to keep.
    const auto relative = [&](const QByteArray& path) {
        return path.isEmpty() ? QByteArray()
                              : folder.relativeFilePath(QFile::decodeName(path)).toUtf8();
    };
    QByteArray text = QByteArray(szHeading) + '\n';
    for (const Entry& entry : entries) {
        text += (entry.bReplace ? szReplace : szNew) + QByteArray("\t") + relative(entry.temp) +
                '\t' + relative(entry.target) + '\t' + relative(entry.backup) + '\n';
    }
    // Closing a single CFile syncs it, renames it into place and syncs the folder, so a journal
    // found under its name is complete. It takes no commit lock, which the caller already holds.
    CFile file;
    file.Open(m_strPath, CFile::modeWrite);
    file.Write(text.constData(), std::size_t(text.size()));
    file.Close();
}

void CCommitJournal::End() const {
    ::unlink(QFile::encodeName(m_strPath).constData());
    // Without this a power cut could bring the journal back after the commit has ended.
    SyncFolder(m_strFolder);
}

std::vector<CCommitJournal::Entry> CCommitJournal::Read() const {
    const auto invalid = [&] {
        return CFileException::OnOpen(CFileException::damagedJournal, m_strPath);
    };
    // Ours is always a file of its own, never a link to one.
    struct stat st {};
    if (::lstat(QFile::encodeName(m_strPath).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw invalid();
    CFile file;
    file.Open(m_strPath, CFile::modeRead);
    QByteArray text(qsizetype(nMaxJournalBytes), '\0');
    text.resize(qsizetype(file.Read(text.data(), nMaxJournalBytes)));
    file.Close();

    // Only the temporary files of targets inside the journal's folder are renamed: a journal
    // put there by someone else can move nothing else.
    const QDir folder(m_strFolder);
    const auto resolve = [&](const QByteArray& field) {
        const QString strName = QDir::cleanPath(QString::fromUtf8(field));
        // The path is cleaned first, so that a/../../b becomes ../b and is refused here.
        if (strName.isEmpty() || QDir::isAbsolutePath(strName) || strName == QLatin1String("..") ||
            strName.startsWith(QLatin1String("../")))
            throw invalid();
        return QFile::encodeName(folder.filePath(strName));
    };
    const auto tempOf = [&](const QByteArray& field, const QByteArray& target) {
        const QByteArray path = resolve(field);
        const QFileInfo temp(QFile::decodeName(path)), named(QFile::decodeName(target));
        if (temp.absolutePath() != named.absolutePath() ||
            !IsTempNameOf(QFile::encodeName(temp.fileName()).constData(), named.fileName()))
            throw invalid();
        return path;
    };

    QList<QByteArray> lines = text.split('\n');
    // Begin ends each line with a newline, so the last part after splitting is empty; text there
    // means a journal that was cut off.
    if (lines.size() < 2 || lines.takeFirst() != szHeading || !lines.takeLast().isEmpty())
        throw invalid();
    std::vector<Entry> entries;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 4 || (fields[0] != szReplace && fields[0] != szNew))
            throw invalid();
        Entry entry;
        entry.bReplace = fields[0] == szReplace;
        // The target comes first because the temporary and backup names are checked against its
        // folder and name.
        entry.target = resolve(fields[2]);
        entry.temp = tempOf(fields[1], entry.target);
        if (!fields[3].isEmpty())
            entry.backup = tempOf(fields[3], entry.target);
        entries.push_back(entry);
    }
    return entries;
}

void CCommitJournal::CompleteLeftover() const {
    if (!Exists())
        return;
    // All lines are checked before the first rename, so a damaged journal moves nothing.
    const std::vector<Entry> entries = Read();
    // Written only once every temporary file was complete and on disk, so the commit can
    // always go forward: the files renamed before the kill are there already.
    for (const Entry& entry : entries) {
        bool bPlaced = false;
        // A missing temporary file was renamed already, which makes it harmless to repeat a
        // completion that was itself cut short.
        if (::Exists(entry.temp)) {
            if (const int err = PlaceFile(entry.temp, entry.target, entry.bReplace, &bPlaced))
                throw CFileException(CFileException::CauseFromErrno(err),
                                     QFile::decodeName(entry.target));
        }
    }
    QStringList folders;
    for (const Entry& entry : entries) {
        const QString strFolder = QFileInfo(QFile::decodeName(entry.target)).absolutePath();
        if (!folders.contains(strFolder))
            folders << strFolder;
    }
    // The new names reach the disk before the journal goes, and the backups go last, when nothing
    // refers to them.
    for (const QString& strFolder : folders)
        SyncFolder(strFolder);
    End();
    for (const Entry& entry : entries) {
        if (!entry.backup.isEmpty())
            ::unlink(entry.backup.constData());
    }
}
