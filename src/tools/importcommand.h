#pragma once

#include "wintypes.h"

#include <QStringList>

// tarvel-tool import IN.tmx|IN.tmj OUT.wok [--split COLSxROWS|auto] [--bake-bottom N|auto]
// [--region X,Y,W,H] [--as-picture]: reads a Tiled map into the work-file trio (or into parts with
// their index), copying its images beside OUT, and prints each warning on stderr; false, doing
// nothing, for options it does not take. Throws CException.
bool ImportCommand(const CString& strInPath, const CString& strWokPath,
                   const QStringList& optionArgs);
