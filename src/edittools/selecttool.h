#pragma once

#include "edittool.h"

class CTarvelDoc;

// The selection: a drag selects the cells from the press to the mouse; a click without a
// drag clears the selection.
class CSelectTool : public CEditTool {
public:
    // How far the mouse must move from the press, in client pixels, for a drag.
    static constexpr int nDragDistance = 4;

    CSelectTool(CTarvelDoc& doc, const CToolHost& host) : m_doc(doc), m_host(host) {}

    void Press(const CToolInput& input) override;
    void Move(const CToolInput& input) override;
    void Release(const CToolInput& input) override;
    void Cancel() override;

private:
    void SelectTo(const CToolInput& input);

    CTarvelDoc& m_doc;
    const CToolHost& m_host;
    // Where the press was, in client pixels: its cell is the one shown there when the
    // selection is made.
    std::optional<CPoint> m_from;
    bool m_bDragged = false;
};
