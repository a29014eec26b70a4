#pragma once

#include "wintypes.h"

// tarvel-tool export FILE.wok OUT.tmx|OUT.tmj [--alpha-tiles]: writes the work file as a
// Tiled map, its keyed tiles with alpha when asked, and prints each warning on stderr.
// Throws CException.
void ExportCommand(const CString& strWokPath, const CString& strOutPath, bool bAlphaTiles);
