#pragma once

#include "wintypes.h"

#include <QByteArrayView>

// Text stored in a byte encoding: UTF-8 when the bytes are valid UTF-8, else the locale's
// own (nl_langinfo's codeset, once the application has set the locale from the
// environment); or a named one. Bytes the encoding cannot decode become U+FFFD.
CString DecodeLocalText(QByteArrayView bytes);
CString DecodeText(QByteArrayView bytes, const char* pszCodeset);
