/*
 * Turns a failed file operation into a cause and a cause into the text the user reads.
 * CauseFromErrno condenses an errno value into a Cause; GetErrorMessage picks the sentence for
 * that cause and puts the file's name in it, passed through ReadableFileName. The helper functions
 * share one test, the Unicode control category, so a name that counts as holding a control
 * character is the same name that gets escaped.
 */
#include "fileexception.h"

#include <algorithm>
#include <cerrno>

// The category covers U+0000 to U+001F and U+007F to U+009F. An empty name holds none, so it gives
// false.
bool HasControlCharacter(const CString& strName) {
    return std::any_of(strName.begin(), strName.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

CString ReadableFileName(const CString& strName) {
    if (!HasControlCharacter(strName))
        return strName;
    CString strReadable;
    for (const QChar c : strName) {
        // The highest control character is U+009F, so two hex digits are enough: a line feed is
        // 10, "a" in hex, and becomes \x0A.
        if (c.category() == QChar::Other_Control)
            strReadable += QStringLiteral("\\x") +
                           QString::number(c.unicode(), 16).toUpper().rightJustified(2, '0');
        else
            strReadable += c;
    }
    return strReadable;
}

// Only causes that an errno can express come from here; others, such as notRegularFile or
// beingSaved, have to be set by whoever throws. An unlisted value, 0 included, gives
// genericException.
CFileException::Cause CFileException::CauseFromErrno(int nErrno) {
    switch (nErrno) {
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENOLCK:
        return lockViolation;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case ENOSPC:
    case EDQUOT:
    // A file over the size limit is reported like a full disk or an exhausted quota.
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

CString CFileException::GetErrorMessage() const {
    const char* text = nullptr;
    switch (m_cause) {
    case fileNotFound:
        text = "%1 was not found.";
        break;
    case badPath:
        text = "%1 contains an invalid path.";
        break;
    case tooManyOpenFiles:
        text = "%1 could not be opened because there are too many open files.";
        break;
    case accessDenied:
        text = "Access to %1 was denied.";
        break;
    case invalidFile:
        text = "An invalid file handle was associated with %1.";
        break;
    case removeCurrentDir:
        text = "%1 could not be removed because it is the current directory.";
        break;
    case directoryFull:
        text = "%1 could not be created because the directory is full.";
        break;
    case badSeek:
        text = "Seek failed on %1";
        break;
    case hardIO:
        text = "A hardware I/O error was reported while accessing %1.";
        break;
    case sharingViolation:
        text = "A sharing violation occurred while accessing %1.";
        break;
    case lockViolation:
        text = "A locking violation occurred while accessing %1.";
        break;
    case diskFull:
        text = "Disk full while accessing %1.";
        break;
    case endOfFile:
        text = "An attempt was made to access %1 past its end.";
        break;
    case notRegularFile:
        text = "%1 is not a regular file.";
        break;
    case beingSaved:
        text = "%1 is being saved by another program.";
        break;
    case damagedJournal:
        text = "%1 is damaged; the trio was not changed; delete it to open the map as it is.";
        break;
    case notSaveLock:
        text = "%1 is not a save lock of Tarvel's; delete it and try again.";
        break;
    case none:
    case genericException:
        text = "An unknown error occurred while accessing %1.";
        break;
    }
    const CString name = m_strFileName.isEmpty() ? QStringLiteral("an unnamed file")
                                                 : ReadableFileName(m_strFileName);
    // The name goes in with a single arg call, so a "%1" inside the name itself is shown as it
    // stands.
    return QString::fromLatin1(text).arg(name);
}
