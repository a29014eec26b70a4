#pragma once

#include "cellchange.h"
#include "changedregions.h"
#include "wintypes.h"

#include <vector>

class CMapData;

// A picture of where a map changed: the map drawn at a zoom that keeps it at most 2048
// pixels a side (beyond 12.5 %, every n-th pixel of that), dimmed but for the cells given,
// and each region of them outlined in red.
class CChangePicture {
public:
    // Writes the picture to strPath (its extension names the format; PNG when it names
    // none) as a file that takes its name only once complete. Throws CException.
    static void Write(const CMapData& map, const std::vector<CCellChange>& cells,
                      const std::vector<CChangedRegion>& regions, const CString& strPath);
};
