#pragma once

#include "dialog.h"

inline constexpr UINT IDD_SET_TILES = 131;
inline constexpr int IDC_STAMP_COLS = 1009;
inline constexpr int IDC_STAMP_ROWS = 1010;

// The tile range dialog: the width and height in tiles of the multi-tile stamp, each 1 to
// 255. It opens with 1 x 1, whatever the stamp is; OK (the first control, which has the
// focus) accepts only valid numbers; Escape and the close box cancel.
class CSetTiles : public CDialog {
public:
    CSetTiles();

    // Dialog 131.
    static const CDialogTemplate& Template();

    int m_nStampCols = 1;
    int m_nStampRows = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
