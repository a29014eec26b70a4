#pragma once

#include "wintypes.h"

#include <optional>

// The file dialogs of the work-file commands; each gives what was chosen, or none when the
// dialog was cancelled.
class CWorkFileDialogs {
public:
    struct CChosenFile {
        CString strPath;
        CString strFileName;
    };

    // Open: an existing work file.
    static std::optional<CString> AskWorkFileToOpen();
    // Save As, with the work file's name in the name box (*.wok for a map without one):
    // one mistyped name would otherwise replace another map's trio for good.
    static std::optional<CString> AskWorkFileToSave(const CString& strCurrentPath);
    // New: the tileset, an existing image file.
    static std::optional<CChosenFile> AskTileset();
};
