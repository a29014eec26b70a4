#pragma once

#include "wintypes.h"

#include <QByteArrayView>

// Text stored in a byte encoding: the locale's own (nl_langinfo's codeset, once the
// application has set the locale from the environment) or a named one. Bytes the encoding
// cannot decode become U+FFFD.
CString DecodeLocalText(QByteArrayView bytes);
CString DecodeText(QByteArrayView bytes, const char* pszCodeset);
