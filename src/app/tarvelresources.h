#pragma once

#include "resources.h"

// Menu 128, toolbar 128, accelerators 128, icon 128, the About dialog 100 and the string
// table with every prompt.
const CResourceTables& TarvelResources();
