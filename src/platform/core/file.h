#pragma once

#include "wintypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CBackgroundSync;
class CCommitJournal;

// A file opened either for reading (it must exist and be a regular file) or for writing.
// A file opened for writing is an unnamed temporary file in its target's folder (a hidden
// named one where the folder's file system has no unnamed files); it takes the target's
// name only when it is committed, once every byte is on disk. A symbolic link at the
// target's name is replaced, never written through; a device, FIFO, socket or folder there
// is refused. A file dropped uncommitted,
// or one whose write failed, leaves the previous file untouched, and a temporary file left
// behind by a killed process is removed by the next write of the same target.
//
// A path open in one CFile cannot be opened in another until it is closed (a sharing
// violation), and a read-only file is not replaced (access denied). Names holding a control
// character are invalid paths. Open failures name the file as it was passed; read and write
// failures name its full path.
class CFile {
public:
    enum OpenFlags {
        modeRead,
        // Replaces the target when committed.
        modeWrite,
        // Takes the target's name only where no file of that name exists when committed.
        modeWriteNew,
    };

    CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile();

    // Opens strFolder/strFileName (strFileName alone when strFolder is empty or the
    // name is absolute). Throws CFileException.
    void Open(const CString& strFileName, OpenFlags nFlags, const CString& strFolder = {});

    // Reads up to nCount bytes; fewer only at the end of the file.
    std::size_t Read(void* pBuffer, std::size_t nCount);
    void Write(const void* pBuffer, std::size_t nCount);
    // The file's size in bytes.
    std::uint64_t GetLength() const;
    // Starts putting what was written so far on disk, on a thread of its own, and returns
    // at once, so that the commit of a large file waits for less. Errors show at the
    // commit.
    void StartWriteBack();

    // Closes a file that was read; commits a written one alone (see CommitTogether).
    void Close();
    // Drops the file; a written one disappears and its target keeps its old content.
    void Abort();

    // Commits written files as one: each is flushed to disk and named first; then, holding
    // the commit lock of the last file (CCommitLock) and with a journal beside it
    // (CCommitJournal), they take their targets' names in the order given, and their
    // folders are synced. A failure leaves every target as it was, and a kill leaves the
    // journal for the next commit or reader to complete; a failure names its file.
    // Afterwards the files are closed.
    static void CommitTogether(const std::vector<CFile*>& files);
    // Completes a commit whose last file is strLastTarget if a killed process left it
    // half done, so that its files can be read. Throws CFileException.
    static void CompleteCommit(const CString& strLastTarget);

    // The open file's descriptor, for writers that want one (Qt's QFile); -1 when closed.
    int GetHandle() const { return m_fd; }
    // The full path of the file or of the written file's target.
    const CString& GetFilePath() const { return m_strPath; }
    // The name as it was passed to Open.
    const CString& GetFileName() const { return m_strFileName; }
    // For a committed modeWriteNew file: whether it took its name (FALSE when a file of
    // that name had appeared in the meantime).
    bool WasPlaced() const { return m_bPlaced; }

private:
    [[noreturn]] void ThrowFromErrno(int nErrno) const;
    void OpenForReading(const QByteArray& target);
    void OpenForWriting(const QByteArray& target);
    // Commit steps: on disk and named; at the target's name.
    void Prepare();
    void Place();
    // The renames of several prepared files, recorded in the journal and rolled back when
    // one fails.
    static void PlaceJournaled(const std::vector<CFile*>& files, const CCommitJournal& journal);
    // Puts the names in the files' target folders on disk.
    static void SyncFolders(const std::vector<CFile*>& files);
    // Ends the write-back, closes the descriptor and frees the path for other opens;
    // close()'s result.
    int Release();
    // Release(), and lets go of the replaced target.
    void CloseDescriptors();

    int m_fd = -1;
    // Started by the first StartWriteBack of a written file.
    std::unique_ptr<CBackgroundSync> m_pWriteBack;
    OpenFlags m_nFlags = modeRead;
    CString m_strFileName;  // as passed to Open
    CString m_strPath;      // full path of the file, or the target of a written one
    QByteArray m_tempPath;  // a written file's temporary name; empty while it has none
    QByteArray m_target;    // the target, for the commit
    int m_oldFd = -1;       // the target being replaced, held during the commit
    bool m_bPlaced = false; // a committed file took its target's name
};
