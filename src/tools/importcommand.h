#pragma once

#include "wintypes.h"

// tarvel-tool import IN.tmx|IN.tmj OUT.wok: reads a Tiled map into the work-file trio,
// copying its images beside OUT, and prints each warning on stderr. Throws CException.
void ImportCommand(const CString& strInPath, const CString& strWokPath);
