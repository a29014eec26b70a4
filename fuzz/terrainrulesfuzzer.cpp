// Feeds arbitrary text to the terrain rules reader, and re-tiles a small map by whatever
// rules it keeps. The map's size and attributes come from the input's first bytes. Every
// rule kept must re-tile the map to a state that a second re-tile leaves alone, and the
// re-tile of the whole map on several threads must give what one rectangle gives. What the
// writer makes of the rules kept must read without a fault and write back the same text.

#include "mapdata.h"
#include "rawmapwriter.h"
#include "terrainretiler.h"
#include "terrainrules.h"
#include "terrainruleswriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::size_t nHead = nSize < 4 ? nSize : 4;
    const auto byte = [&](std::size_t i) { return i < nHead ? int(pData[i]) : 0; };
    CMapData map;
    CRawMapWriter writer(map);
    CMapShape shape;
    shape.nTileCols = shape.nTileRows = 8;
    shape.nMapCols = byte(0) % 12;
    shape.nMapRows = byte(1) % 12;
    writer.Reset(shape);
    for (int i = 0; i < map.MapCellCount(); ++i)
        writer.MapCells()[i] = DWORD((i * byte(2) + byte(3)) % 4) << 8;

    CTerrainRules rules;
    rules.Read(QByteArray(reinterpret_cast<const char*>(pData + nHead), qsizetype(nSize - nHead)),
               "fuzz.terrain.json", 8, 8);
    const auto whole =
        CTerrainRetiler::Retile(rules, map, CRect(0, 0, shape.nMapCols, shape.nMapRows));
    if (CTerrainRetiler::RetileMap(rules, map, 3) != whole)
        std::abort();
    CTerrainRetiler::Apply(writer, whole);
    if (!CTerrainRetiler::RetileMap(rules, map).empty())
        std::abort();

    const QByteArray written = CTerrainRulesWriter::Write(rules.Rules(), 8, 8);
    CTerrainRules again;
    if (!again.Read(written, "written.terrain.json", 8, 8).isEmpty() ||
        again.Rules().size() != rules.Rules().size() ||
        CTerrainRulesWriter::Write(again.Rules(), 8, 8) != written)
        std::abort();
    return 0;
}
