#pragma once

#include "wintypes.h"

class CMapData;

// tarvel-tool autotile IN.wok OUT.wok [--rules FILE]: re-tiles the map opened from strInPath
// by the terrain rules of strRulesPath, or of its tileset's rules file when that is empty,
// and saves it as strOutPath, the rules going along. Rules with any fault write nothing.
// Throws CException.
void AutotileCommand(CMapData& map, const CString& strInPath, const CString& strOutPath,
                     const CString& strRulesPath);
