#pragma once

#include "exception.h"

// Whether the name holds a control character (NUL included); such names are invalid paths.
bool HasControlCharacter(const CString& strName);
// The name as a message shows it: each control character as \xNN, so that a NUL or a line
// break cannot cut the text short.
CString ReadableFileName(const CString& strName);

// A file that could not be opened, read or written, with its cause and the file's name
// ("an unnamed file" when there is none).
class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
        // Not among the framework's causes: a FIFO, device or socket in place of a file.
        notRegularFile = 15,
        // Another process holds the file's commit lock and did not let go in time.
        beingSaved = 16,
        // A commit journal that is no journal of ours: nothing it names was touched.
        damagedJournal = 17,
        // Something other than a file of ours where a commit keeps its lock.
        notSaveLock = 18,
    };

    CFileException(Cause cause, CString strFileName)
        : m_cause(cause), m_strFileName(std::move(strFileName)) {}

    // A file that could not be opened at all; reported as a warning, not a stop.
    static CFileException OnOpen(Cause cause, CString strFileName) {
        CFileException e(cause, std::move(strFileName));
        e.m_bOnOpen = true;
        return e;
    }

    // Maps an errno value from open, read, write or rename onto a cause.
    static Cause CauseFromErrno(int nErrno);

    CString GetErrorMessage() const override;
    UINT GetMessageBoxType() const override {
        return m_bOnOpen ? MB_OK | MB_ICONEXCLAMATION : CException::GetMessageBoxType();
    }

    Cause m_cause;
    CString m_strFileName;
    bool m_bOnOpen = false;
};
