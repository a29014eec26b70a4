/*
 * Re-tiles an opened map in memory and saves it under a new path. The rules bytes come from the
 * map itself or from a named file and are parsed against the tile columns and rows of the map.
 * Only a parse without problems lets the retiler's result reach the map through the raw writer,
 * and the save comes last.
 */
#include "autotilecommand.h"

#include "file.h"
#include "fileexception.h"
#include "invalidworkfileexception.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "terrainretiler.h"
#include "terrainrules.h"

#include <QFileInfo>

#include <cstdio>

void AutotileCommand(CMapData& map, const CString& strInPath, const CString& strOutPath,
                     const CString& strRulesPath) {
    CString strRulesName = strRulesPath;
    if (strRulesPath.isEmpty()) {
        strRulesName = CMapData::TerrainRulesName(map.m_strTilesetPath);
        if (map.m_terrainRulesBytes.isEmpty())
            throw CInvalidWorkFileException(
                QStringLiteral("%1 has no terrain rules: %2 is missing or empty beside its "
                               "tileset. Name a rules file with --rules.")
                    .arg(ReadableFileName(QFileInfo(strInPath).fileName()),
                         ReadableFileName(strRulesName)));
    } else {
        CFile file;
        file.Open(strRulesPath, CFile::modeRead);
        QByteArray bytes(qsizetype(file.GetLength()), '\0');
        // The buffer is cut to the count that Read returned, so a short read leaves no trailing
        // zero bytes for the parser.
        bytes.resize(qsizetype(file.Read(bytes.data(), std::size_t(bytes.size()))));
        // The output then re-tiles as it was tiled.
        map.m_terrainRulesBytes = bytes;
    }

    CTerrainRules rules;
    const QStringList problems =
        rules.Read(map.m_terrainRulesBytes, QFileInfo(strRulesName).fileName(),
                   map.Shape().nTileCols, map.Shape().nTileRows);
    // This check stands before the writer is made, so bad rules leave both the cells and the
    // output path untouched. The problems are joined one to a line.
    if (!problems.isEmpty())
        throw CInvalidWorkFileException(problems.join(QLatin1Char('\n')) +
                                        QStringLiteral("\nNothing is written."));
    CRawMapWriter writer(map);
    CTerrainRetiler::Apply(writer, CTerrainRetiler::RetileMap(rules, map));
    for (const QString& strNotice : map.SaveWorkFileAs(strOutPath))
        std::fprintf(stderr, "%s\n", qPrintable(strNotice));
}
