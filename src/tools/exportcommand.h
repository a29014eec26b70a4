#pragma once

#include "wintypes.h"

// tarvel-tool export FILE.wok OUT.tmx|OUT.tmj [--alpha-tiles]: writes the work file as a
// Tiled map, its keyed tiles with alpha when asked, and prints each warning on stderr.
// Throws CException.
void ExportCommand(const CString& strWokPath, const CString& strOutPath, bool bAlphaTiles);

// tarvel-tool export --join INDEX OUT.tmx: joins the parts an import wrote, as their index
// lists them, into one Tiled map and prints each warning on stderr. Throws CException.
void JoinCommand(const CString& strIndexPath, const CString& strOutPath);
