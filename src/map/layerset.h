#pragma once

#include "cellword.h"
#include "wintypes.h"

// The four layers of a cell, each one byte of the cell word.
enum class MapLayer { Tile1, Tile2, Attribute, Object };

constexpr int ShiftOf(MapLayer layer) {
    switch (layer) {
    case MapLayer::Tile1:
        return TILE1_SHIFT;
    case MapLayer::Tile2:
        return TILE2_SHIFT;
    case MapLayer::Attribute:
        return ATTR_SHIFT;
    case MapLayer::Object:
        break;
    }
    return OBJECT_SHIFT;
}

// The layer whose byte of the cell word lies at nShift.
constexpr MapLayer LayerAtShift(int nShift) {
    switch (nShift) {
    case TILE1_SHIFT:
        return MapLayer::Tile1;
    case TILE2_SHIFT:
        return MapLayer::Tile2;
    case ATTR_SHIFT:
        return MapLayer::Attribute;
    default:
        return MapLayer::Object;
    }
}

// The layer's name as the editor shows it.
inline CString LayerName(MapLayer layer) {
    switch (layer) {
    case MapLayer::Tile1:
        return QStringLiteral("Tile1");
    case MapLayer::Tile2:
        return QStringLiteral("Tile2");
    case MapLayer::Attribute:
        return QStringLiteral("Attribute");
    case MapLayer::Object:
        break;
    }
    return QStringLiteral("Object");
}

// Some of a cell's layers, such as those drawn or those locked, as the bits of the cell
// word they take.
class CLayerSet {
public:
    static constexpr CLayerSet All() { return CLayerSet(0xFFFFFFFF); }
    static constexpr CLayerSet None() { return CLayerSet(0); }
    // The layers whose bytes dwMask covers, each in whole or in part.
    static constexpr CLayerSet OfWordMask(DWORD dwMask) {
        CLayerSet layers = None();
        for (const MapLayer layer :
             {MapLayer::Tile1, MapLayer::Tile2, MapLayer::Attribute, MapLayer::Object})
            layers = layers.With(layer, (dwMask >> ShiftOf(layer) & 0xFF) != 0);
        return layers;
    }

    constexpr bool Contains(MapLayer layer) const {
        return (m_dwMask >> ShiftOf(layer) & 0xFF) != 0;
    }
    constexpr CLayerSet With(MapLayer layer, bool bContained) const {
        const DWORD dwByte = DWORD(0xFF) << ShiftOf(layer);
        return CLayerSet(bContained ? m_dwMask | dwByte : m_dwMask & ~dwByte);
    }
    // The bits of a cell word that the set's layers take.
    constexpr DWORD WordMask() const { return m_dwMask; }

    constexpr CLayerSet operator&(CLayerSet other) const {
        return CLayerSet(m_dwMask & other.m_dwMask);
    }
    constexpr bool operator==(const CLayerSet&) const = default;

private:
    constexpr explicit CLayerSet(DWORD dwMask) : m_dwMask(dwMask) {}

    DWORD m_dwMask;
};
