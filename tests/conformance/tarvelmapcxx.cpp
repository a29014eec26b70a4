// The C loader compiled as C++: it must build there without a warning too.
#define TARVEL_MAP_IMPLEMENTATION
#include "tarvel/tarvel_map.h"
