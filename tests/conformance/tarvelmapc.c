// The C loader compiled as C99, for the conformance test and its users in C.
#define TARVEL_MAP_IMPLEMENTATION
#include "tarvel/tarvel_map.h"
