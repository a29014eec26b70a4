#pragma once

#include "edittool.h"

class CTarvelDoc;

// The brush: a press and each move while the button is held stamp the cell under the
// mouse as the document says (one tile, a block of tiles replayed from the palette, or the
// eraser's empty brush); all a stroke stamps is one undo step.
class CStampTool : public CEditTool {
public:
    explicit CStampTool(CTarvelDoc& doc) : m_doc(doc) {}

    void Press(const CToolInput& input) override;
    void Move(const CToolInput& input) override;
    void Release(const CToolInput& input) override;
    void Cancel() override;
    bool IsStroking() const { return m_bStroking; }

protected:
    CTarvelDoc& m_doc;

private:
    void StampAt(const CToolInput& input);

    bool m_bStroking = false;
};
