#pragma once

#include "cellblock.h"
#include "wintypes.h"

#include <QImage>
#include <QMetaObject>

#include <optional>

// The system clipboard as the map sees it: blocks of cells go on it as our own type, as
// text and as their picture, and come off it from our type or else its text form.
class CMapClipboard {
public:
    CMapClipboard();
    ~CMapClipboard();
    CMapClipboard(const CMapClipboard&) = delete;
    CMapClipboard& operator=(const CMapClipboard&) = delete;

    // The block, with its text form unless it is too large for one and its picture unless
    // that is null.
    static void Put(const CCellBlock& block, const QImage& picture);
    // The cells on the clipboard: our own type, or else its text form.
    static std::optional<CCellBlock> Block();
    // Whether the clipboard holds cells, asked again only once it changed: Paste's enabling
    // asks at every idle pass, and each question may be a round trip to the program that
    // owns the clipboard. Our type is judged by its size alone and a long text is not read
    // (Paste itself then says whether it holds cells).
    BOOL HoldsCells();

private:
    std::optional<BOOL> m_bHoldsCells;
    QMetaObject::Connection m_watch;
};
