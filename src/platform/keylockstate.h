#pragma once

#include "wintypes.h"

// Whether Caps Lock, Num Lock or Scroll Lock (by indicator id) is on, as last read: again
// after each key press or release in the application and at least once a second. Known on
// an X11 display only; elsewhere every lock reads as off.
BOOL IsKeyLockOn(UINT nIndicatorID);
