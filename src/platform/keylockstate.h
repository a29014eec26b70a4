#pragma once

#include "wintypes.h"

// Whether Caps Lock, Num Lock or Scroll Lock (by indicator id) is on. Known on an X11
// display only; elsewhere every lock reads as off.
BOOL IsKeyLockOn(UINT nIndicatorID);
