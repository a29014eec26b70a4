#pragma once

#include "wintypes.h"

// The folder that bare file names resolve against. It starts as the process's working
// directory and follows the folder of each file chosen in a file dialog; the process's
// own working directory is never changed.
class CCurrentFolder {
public:
    static CString Get();
    static void Set(const CString& strFolder);
    // strName resolved against the current folder (absolute names stay as they are).
    static CString Resolve(const CString& strName);
};
