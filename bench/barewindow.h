#pragma once

#include "mapdata.h"

#include <QMainWindow>

#include <array>

class QLabel;

// The editor's work done by a bare Qt main window, for the shell benchmark to measure the
// editor against: a menu bar, a toolbar and a status bar of four readout panes, and the
// map drawn by CMapDrawing. A mouse move with the left button held stamps a Tile1 tile on
// the cell under it, repaints that cell and shows the cell's four readout texts.
class CBareWindow : public QMainWindow {
public:
    explicit CBareWindow(const QString& strWokPath);

    // The widget the map is drawn in, which takes the mouse.
    QWidget* MapWidget() const { return m_pMap; }
    // The tile the next stamp puts down.
    void SetStampTile(BYTE nTile) { m_nStampTile = nTile; }

private:
    class CMapWidget;

    void Stamp(QPoint point);

    CMapData m_map;
    QWidget* m_pMap = nullptr;
    std::array<QLabel*, 4> m_readout{};
    BYTE m_nStampTile = 1;
};
