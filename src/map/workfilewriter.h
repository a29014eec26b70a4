#pragma once

#include "wintypes.h"

class CMapData;

// Writes the .wok / .map / .tile trio of a map. Each file replaces its old version
// only once it is complete. A .map file that cannot be created still leaves a complete
// .wok; a .tile file that cannot be created leaves the .wok and .map. Throws CException.
class CWorkFileWriter {
public:
    // Writes strWokName in strFolder and strSaveName + ".map" / ".tile" beside it.
    static void Write(const CMapData& map, const CString& strFolder, const CString& strWokName,
                      const CString& strSaveName);
};
