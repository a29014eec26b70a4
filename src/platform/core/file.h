#pragma once

#include "wintypes.h"

#include <cstddef>

// A file opened either for reading (it must exist) or for writing. A file opened for
// writing is created as a temporary file beside its target and takes the target's name
// only in Close(), once every byte is on disk; a file dropped unclosed, or one whose
// write failed, leaves the previous file untouched.
//
// A path open in one CFile cannot be opened in another until it is closed (a sharing
// violation), and a read-only file is not replaced (access denied). Open failures name the
// file as it was passed; read and write failures name its full path.
class CFile {
public:
    enum OpenFlags { modeRead, modeWrite };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile();

    // Opens strFolder/strFileName (strFileName alone when strFolder is empty or the
    // name is absolute). Throws CFileException.
    void Open(const CString& strFileName, OpenFlags nFlags, const CString& strFolder = {});

    // Reads up to nCount bytes; fewer only at the end of the file.
    std::size_t Read(void* pBuffer, std::size_t nCount);
    void Write(const void* pBuffer, std::size_t nCount);

    // For a written file: flushes it to disk and renames it over its target.
    void Close();
    // Drops the file; a written one disappears and its target keeps its old content.
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    const CString& GetFilePath() const { return m_strPath; }

private:
    [[noreturn]] void ThrowFromErrno(int nErrno) const;
    // Closes the descriptor and frees the path for other opens; close()'s result.
    int Release();

    int m_fd = -1;
    OpenFlags m_nFlags = modeRead;
    CString m_strPath;     // full path of the target
    QByteArray m_tempPath; // the file being written, renamed in Close()
};
