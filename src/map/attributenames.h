#pragma once

#include "wintypes.h"

// The name of terrain attribute nAttr (0..255), empty for the numbers without one.
CString AttributeName(int nAttr);
