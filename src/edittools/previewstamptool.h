#pragma once

#include "stamptool.h"

// A stamp whose preview follows the mouse to the cell under it.
class CPreviewStampTool : public CStampTool {
public:
    CPreviewStampTool(CTarvelDoc& doc, CToolHost& host) : CStampTool(doc), m_host(host) {}

    // The preview follows the mouse to the cell PreviewCell gives, repainting where it was
    // and where it is.
    void Follow(const CToolInput& input);

protected:
    // The cell the preview takes for the mouse's input, none when there is no preview.
    virtual std::optional<CPoint> PreviewCell(const CToolInput& input) const = 0;

    std::optional<CPoint> m_cell;

private:
    CToolHost& m_host;
};
