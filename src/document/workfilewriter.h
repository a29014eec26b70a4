#pragma once

#include "wintypes.h"

class CTarvelDoc;

// Writes the .wok / .map / .tile trio of a document. Each file replaces its old version
// only once it is complete. A .map file that cannot be created still leaves a complete
// .wok; a .tile file that cannot be created leaves the .wok and .map. Throws CException.
class CWorkFileWriter {
public:
    // Writes strWokName in strFolder and strSaveName + ".map" / ".tile" beside it.
    static void Write(const CTarvelDoc& doc, const CString& strFolder, const CString& strWokName,
                      const CString& strSaveName);
};
