#pragma once

#include "wintypes.h"

// tarvel-tool export FILE.wok OUT.tmx|OUT.tmj: writes the work file as a Tiled map and
// prints each warning on stderr. Throws CException.
void ExportCommand(const CString& strWokPath, const CString& strOutPath);
