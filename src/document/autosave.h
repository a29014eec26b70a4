#pragma once

#include "wintypes.h"

#include <QDateTime>

#include <vector>

class CMapData;

// The editor's copies of unsaved maps, kept in the user's recovery folder
// (QStandardPaths::AppLocalDataLocation/autosave), never among the user's own files. Each
// running editor has one folder there, locked while it runs, holding the map as a complete
// work file with its images (named after the map's work file, or "untitled") and the path
// of the work file the map belongs to. The folder of an editor that did not end cleanly
// stays for the next start to find.
class CAutosave {
public:
    // The autosave an editor left behind.
    struct CLeftover {
        CString strFolder;   // its folder in the recovery folder
        CString strWokPath;  // the saved work file in it
        CString strWorkFile; // the work file the map belongs to; empty for a map without one
        QDateTime savedAt;   // when it was saved
    };

    CAutosave() = default;
    CAutosave(const CAutosave&) = delete;
    CAutosave& operator=(const CAutosave&) = delete;
    // The editor ends cleanly: its autosave goes.
    ~CAutosave();

    // Saves map, which belongs to the work file strWorkFile (empty for none), in place of
    // this run's previous autosave. Throws CException.
    void Save(const CMapData& map, const CString& strWorkFile);
    // Removes this run's autosave.
    void Remove();
    // Makes the autosave another editor left behind this run's own (unless yet another
    // editor has taken it meanwhile), as if this run had saved it.
    void Adopt(const CLeftover& leftover);

    static CString RecoveryFolder();
    // The autosaves of the editors that did not end cleanly, newest first.
    static std::vector<CLeftover> FindLeftovers();
    static void Discard(const CLeftover& leftover);
    // "saved 14:02, 35 minutes ago" for a copy saved at saved, seen at now; the date too
    // when it was not saved today.
    static CString SavedWhen(const QDateTime& saved, const QDateTime& now);

private:
    CString m_strFolder; // this run's, while it holds an autosave
    int m_fdLock = -1;   // held on the folder's lock file while it runs
};
