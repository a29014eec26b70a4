#pragma once

#include "blockpicture.h"
#include "cellblock.h"
#include "wintypes.h"

#include <QMetaObject>

#include <optional>

// The system clipboard as the map sees it: blocks of cells go on it as our own type, as
// text and as their picture (drawn only when a program asks for it), and come off it from
// our type or else its text form.
class CMapClipboard {
public:
    CMapClipboard();
    ~CMapClipboard();
    CMapClipboard(const CMapClipboard&) = delete;
    CMapClipboard& operator=(const CMapClipboard&) = delete;

    // The block of rectCells of the map, with its text form unless it is too large for one,
    // and its picture as picture draws it.
    static void Put(const CMapData& map, const CRect& rectCells, const CBlockPicture& picture);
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
