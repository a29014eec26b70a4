#pragma once

#include "wintypes.h"

#include <vector>

// The record of a commit of several files, kept beside the last of them while their
// temporary files take their targets' names. A commit cut short by a kill is completed by
// the next process that takes the commit's lock (CCommitLock) and finds the journal, so
// that its files end either all old or all new.
class CCommitJournal {
public:
    struct Entry {
        QByteArray temp;      // complete and on disk, under a hidden name beside target
        QByteArray target;    // absolute path
        QByteArray backup;    // a second name of the replaced file while the commit runs
        bool bReplace = true; // FALSE: takes its name only where no file has it
    };

    // The journal of the commits whose last file is strLastTarget (an absolute path).
    explicit CCommitJournal(const CString& strLastTarget);

    bool Exists() const;
    // Finishes the commit the journal records, if there is one: the temporary files still
    // there take their names, then the backups and the journal go. The caller holds the
    // commit's lock. Throws CFileException, keeping the journal.
    void CompleteLeftover() const;
    // Writes the journal and puts it on disk, before the first rename.
    void Begin(const std::vector<Entry>& entries) const;
    // Removes the journal, after the last rename or the rollback.
    void End() const;

private:
    std::vector<Entry> Read() const;

    CString m_strPath;
    CString m_strFolder;
};
