/*
 * Turns a Tiled map into one or more work files. An import reads the map, refuses outputs that
 * would overwrite its inputs, converts it in memory and then writes. A whole map is offered first
 * to the layout converter, which takes it cell for cell, and if that declines, to the drawn
 * converter; a region, baked layers or a split go straight to the drawn one, and a map that is not
 * orthogonal can come in as a picture. Each route ends in WritePart. The shared CSteps is told of
 * progress before the first write and not after it, so a stop leaves no output behind.
 */
#include "tiledimporter.h"

#include "currentfolder.h"
#include "drawnconverter.h"
#include "file.h"
#include "fileexception.h"
#include "interchangeexception.h"
#include "layoutconverter.h"
#include "mapdata.h"
#include "partindex.h"
#include "pictureconverter.h"
#include "progress.h"
#include "tiledmap.h"
#include "tiledmapping.h"
#include "workfilewriter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// The import's steps told to its progress: the map read, the layers prepared, the stages of
// each part drawn, the last before anything is written. A stop asked for unwinds to Import.
class CSteps {
public:
    // Thrown to unwind when a stop is asked for. It has no base class, so the
    // CInterchangeException handlers on the way let it pass up to Import.
    struct CStopped {};

    // pProgress may be null: the steps are then counted, but nobody can ask to stop and Done does
    // not throw.
    explicit CSteps(CProgress* pProgress) : m_pProgress(pProgress) {}
    // One step done; nTotal once the steps are known.
    void Done(std::int64_t nTotal = 0) {
        ++m_nDone;
        // A total of 0 keeps the one already set; the caller passes its own once it knows how many
        // parts there are to draw.
        if (nTotal > 0)
            m_nTotal = nTotal;
        if (m_pProgress != nullptr && !m_pProgress->Continue(m_nDone, m_nTotal))
            throw CStopped{};
    }
    // The last step, before writing.
    void Last() { Done(m_nDone + 1); }

private:
    CProgress* m_pProgress;
    std::int64_t m_nDone = 0;
    // The default fits a whole map that is drawn: the read, the converter set up, the drawing
    // stages and the last step before writing. A map taken cell for cell has fewer steps; Last
    // then makes the total equal the count, so after one step it reports 2 of 2.
    std::int64_t m_nTotal = 3 + CDrawnConverter::nStages;
};

// Whether two paths name one file, through symbolic links too where it exists.
bool SameFile(const QString& strA, const QString& strB) {
    const QFileInfo a(strA), b(strB);
    // canonicalFilePath is empty for a file that does not exist, so two missing files would
    // compare equal; hence this check, and absolute paths for the rest.
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

// Refuses a work file that would replace a file the map reads: the map itself, an external
// tileset, a tileset's image or the wallpaper.
void RefuseReplacingInputs(const QStringList& inputs, const QFileInfo& wok,
                           const QString& strWokPath) {
    // Every file of the trio is compared with every input. Empty entries stand for no file and are
    // skipped.
    for (const QString& strOutput : CWorkFileWriter::TrioPaths(wok.absoluteFilePath()))
        for (const QString& strInput : inputs)
            if (!strInput.isEmpty() && SameFile(strOutput, strInput))
                Refuse({}, QStringLiteral("the work file %1 would replace %2.")
                               .arg(strWokPath, QFileInfo(strInput).fileName()));
}

// The type of map the file holds, by its name: TMX or else TMJ.
bool IsTmx(const QFileInfo& in) {
    // Tiled reads maps gzipped whole; so do we, whatever they are called.
    QString strSuffix = in.suffix().toLower();
    // For town.tmx.gz the suffix is gz and the complete base name town.tmx, whose own suffix tmx
    // decides.
    if (strSuffix == QLatin1String("gz"))
        strSuffix = QFileInfo(in.completeBaseName()).suffix().toLower();
    const bool bTmx = strSuffix == QLatin1String("tmx");
    if (!bTmx && strSuffix != QLatin1String("tmj") && strSuffix != QLatin1String("json"))
        Refuse({}, QStringLiteral("it is neither a TMX (.tmx) nor a TMJ (.tmj, .json) map."));
    return bTmx;
}

// Reads the map for the work file wok, with the files it reads in inputs; refuses a work
// file that would replace one of them.
CTiledMap ReadMap(const CString& strInPath, const CString& strWokPath, QStringList& inputs,
                  bool bOtherOrientations = false) {
    const QFileInfo in(CCurrentFolder::Resolve(strInPath));
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    const bool bTmx = IsTmx(in);
    // The map's own path can be checked before anything is read; the files it names are known
    // after parsing, so the check is repeated below with the full list.
    RefuseReplacingInputs({in.absoluteFilePath()}, wok, strWokPath);
    const QByteArray bytes = ReadTiledFile(strInPath, CCurrentFolder::Get());
    // Checked before the map is parsed, so that a missing output folder is reported without the
    // work of reading and drawing.
    if (!QFileInfo(wok.absolutePath()).isDir())
        throw CFileException::OnOpen(CFileException::badPath, strWokPath);
    CTiledMap tiled;
    // Set before parsing, as the flag travels to the readers inside tiled. The picture import
    // passes true to get maps of other orientations through.
    tiled.bOtherOrientations = bOtherOrientations;
    if (bTmx)
        ReadTmx(bytes, in.absolutePath(), tiled);
    else
        ReadTmj(bytes, in.absolutePath(), tiled);
    // Callers go on using this list to check names they work out later: drawn images, the parts'
    // work files and the index.
    inputs << in.absoluteFilePath();
    for (const CTiledTileset& tileset : tiled.tilesets)
        inputs << tileset.strFilePath << tileset.strImagePath;
    ForEachLayer(tiled.layers, [&](const CTiledLayer& layer) { inputs << layer.strImagePath; });
    // Tiles can have an image each besides the tileset's, and those files need the same
    // protection.
    for (const CTiledTileset& tileset : tiled.tilesets)
        for (const auto& [nId, tile] : tileset.tiles)
            inputs << tile.strImagePath;
    RefuseReplacingInputs(inputs, wok, strWokPath);
    return tiled;
}

// Refuses an image drawn for the map that would replace one it reads.
void RefuseReplacingWithDrawn(const QString& strPath, const QStringList& inputs,
                              const char* pszWhat) {
    for (const QString& strInput : inputs)
        if (!strInput.isEmpty() && SameFile(strPath, strInput))
            Refuse({}, QStringLiteral("its drawn %1 %2 would replace %3.")
                           .arg(QLatin1String(pszWhat), QFileInfo(strPath).fileName(),
                                QFileInfo(strInput).fileName()));
}

// The map part's trio, with the images to copy loaded into the map, so that the work
// file's writer takes them along as every save does: new files only, committed with the
// trio or not at all.
QStringList WritePart(CTiledImport& plan, const QString& strWokPath, const QString& strInPath) {
    CMapData& map = *plan.pMap;
    // A copy is matched by file name with the names the map stores for its tileset and wallpaper.
    // One that serves as both is loaded into both. A failed load throws before the writer below is
    // called, so the part is not written.
    for (const CTiledImport::CImageCopy& copy : plan.copies) {
        const QString strName = QFileInfo(copy.strTo).fileName();
        for (const auto& [pImage, pstrStored] :
             {std::pair{&map.m_imgTileset, &map.m_strTilesetPath},
              std::pair{&map.m_imgWallpaper, &map.m_strWallpaperPath}})
            if (*pstrStored == strName && !pImage->Load(copy.strFrom))
                throw CInterchangeException(
                    QStringLiteral("%1 cannot be imported: %2 cannot be read as an image.")
                        .arg(strInPath, copy.strFrom));
    }
    const QFileInfo wok(strWokPath);
    return plan.warnings + CWorkFileWriter::Write(map, wok.absolutePath(), wok.fileName(),
                                                  wok.completeBaseName(), plan.drawnTileset,
                                                  plan.drawnWallpaper);
}

// Plans a map as one work file without writing. The layout converter has the first say; an empty
// result from it means the map is not in the work file's own layout and has to be drawn.
CTiledImport PlanWhole(const CString& strInPath, const CString& strWokPath, CSteps& steps) {
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    try {
        QStringList inputs;
        const CTiledMap tiled = ReadMap(strInPath, strWokPath, inputs);
        steps.Done();
        if (std::optional<CTiledImport> result =
                CLayoutConverter(tiled, wok.absolutePath()).Convert())
            return std::move(*result);
        // The drawn tileset's name is derived from the work file's, so it can coincide with an
        // image the map reads. This is checked before the drawing, not after it.
        RefuseReplacingWithDrawn(
            QDir(wok.absolutePath()).filePath(CDrawnConverter::TilesetName(wok.completeBaseName())),
            inputs, "tileset");
        CDrawnConverter converter(tiled, wok.absolutePath());
        steps.Done();
        // Asks for the map's whole cell area with 0 baked layers; the callback counts each drawing
        // stage as a step and is where a stop can interrupt the drawing.
        return converter.Convert({converter.Cells(), wok.completeBaseName(), 0},
                                 [&] { steps.Done(); });
    } catch (const CInterchangeException& e) {
        // The converters' messages say what is wrong and where in the map; the map's path is put
        // in front here.
        throw CInterchangeException(
            QStringLiteral("%1 cannot be imported: %2").arg(strInPath, e.GetErrorMessage()));
    }
}

} // namespace

CTiledImport CTiledImporter::Plan(const CString& strInPath, const CString& strWokPath) {
    // Without a progress there is no CStopped to catch, so Plan needs no handler for it.
    CSteps steps(nullptr);
    return PlanWhole(strInPath, strWokPath, steps);
}

// Follows the same order as a whole import: a map the layout converter accepts needs no choices,
// and otherwise the tiles are counted for the whole area with no layer baked.
std::optional<CImportChoices> CTiledImporter::ChoicesFor(const CString& strInPath,
                                                         const CString& strWokPath) {
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    try {
        QStringList inputs;
        const CTiledMap tiled = ReadMap(strInPath, strWokPath, inputs);
        if (CLayoutConverter(tiled, wok.absolutePath()).Convert())
            return std::nullopt;
        CDrawnConverter converter(tiled, wok.absolutePath());
        const QRect cells = converter.Cells();
        CImportChoices choices;
        choices.nTiles = converter.TilesNeeded({cells, {}, 0});
        // A cell keeps a tile number in one byte with 0 for empty, so numbers 1 to 255 are usable
        // and a 256th tile would have none.
        if (choices.nTiles <= 255)
            return std::nullopt;
        // The two remedies are worked out independently: the split assumes no baked layers, the
        // baking assumes the map stays in one piece.
        choices.split = CImportParts::FewestParts(converter, cells, 0);
        const int nBaked = CImportParts::FewestBaked(converter, cells);
        // Baking takes layers from the bottom up, so nBaked = 2 lists the names of layers 0 and 1.
        for (int n = 0; n < nBaked; ++n)
            choices.bakedLayers << converter.LayerName(n);
        return choices;
    } catch (const CInterchangeException& e) {
        throw CInterchangeException(
            QStringLiteral("%1 cannot be imported: %2").arg(strInPath, e.GetErrorMessage()));
    }
}

namespace {

// Picks the route by the options: picture, whole, or parts. CStopped passes through to Import;
// interchange errors get the map's path put in front.
QStringList ImportWith(const CString& strInPath, const CString& strWokPath,
                       const CImportOptions& options, CSteps& steps) {
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    if (options.bAsPicture) {
        std::optional<CTiledImport> picture;
        try {
            QStringList inputs;
            const CTiledMap tiled = ReadMap(strInPath, strWokPath, inputs, true);
            steps.Done();
            // An orthogonal map asked for as a picture leaves picture empty and falls through to
            // the ordinary import below, which reads the file afresh.
            if (tiled.nOrientation != CTiledMap::orthogonal) {
                if (!options.IsWhole())
                    Refuse(QStringLiteral("the map"),
                           QStringLiteral("as a picture it comes in whole, in one work file."));
                const QDir folder(wok.absolutePath());
                RefuseReplacingWithDrawn(
                    folder.filePath(CDrawnConverter::TilesetName(wok.completeBaseName())), inputs,
                    "tileset");
                RefuseReplacingWithDrawn(
                    folder.filePath(CDrawnConverter::WallpaperName(wok.completeBaseName())), inputs,
                    "wallpaper");
                picture =
                    CPictureConverter(tiled, wok.absolutePath()).Convert(wok.completeBaseName());
                steps.Last();
            }
        } catch (const CInterchangeException& e) {
            throw CInterchangeException(
                QStringLiteral("%1 cannot be imported: %2").arg(strInPath, e.GetErrorMessage()));
        }
        // WritePart stays outside the try blocks because its own error already carries the map's
        // path; inside, the path would be put in front twice.
        if (picture)
            return WritePart(*picture, wok.absoluteFilePath(), strInPath);
    }
    if (options.IsWhole()) {
        CTiledImport plan = PlanWhole(strInPath, strWokPath, steps);
        steps.Last();
        return WritePart(plan, wok.absoluteFilePath(), strInPath);
    }
    // Every part is drawn before anything is written, so that a part that cannot be drawn
    // leaves nothing behind.
    std::vector<CTiledImport> plans;
    std::vector<QString> wokPaths;
    CPartIndex index;
    QStringList warnings;
    bool bSplit = false;
    try {
        QStringList inputs;
        const CTiledMap tiled = ReadMap(strInPath, strWokPath, inputs);
        steps.Done();
        CDrawnConverter converter(tiled, wok.absolutePath());
        CImportParts parts(converter, options, tiled.origin, wok.completeBaseName());
        // Two steps for the map read and the converter set up, then nStages for each part: four
        // parts make 2 + 4 * nStages.
        const std::int64_t nSteps =
            2 + std::int64_t(parts.Parts().size()) * CDrawnConverter::nStages;
        steps.Done(nSteps);
        warnings = parts.Warnings();
        const QDir folder(wok.absolutePath());
        // The index counts cells from the first part's top left corner, not from the map's. With a
        // region starting at (10, 20), a part at (42, 20) is entered at (32, 0).
        const QPoint areaOrigin = parts.Parts().front().cells.topLeft();
        for (const CImportParts::CPart& part : parts.Parts()) {
            const QString strPartWok = folder.filePath(part.strSaveName + QStringLiteral(".wok"));
            RefuseReplacingInputs(inputs, QFileInfo(strPartWok), strPartWok);
            RefuseReplacingWithDrawn(
                folder.filePath(CDrawnConverter::TilesetName(part.strSaveName)), inputs, "tileset");
            // A wallpaper is drawn for a part when layers are baked, so its name needs checking
            // just then.
            if (part.nBakedLayers > 0)
                RefuseReplacingWithDrawn(
                    folder.filePath(CDrawnConverter::WallpaperName(part.strSaveName)), inputs,
                    "wallpaper");
            plans.push_back(converter.Convert(part, [&] { steps.Done(nSteps); }));
            wokPaths.push_back(strPartWok);
            index.parts.push_back(
                {part.cells.translated(-areaOrigin), part.strSaveName + QStringLiteral(".wok")});
            // QRect's right and bottom are the last cell inside, hence the + 1: a part at column
            // 32 that is 32 wide has right 63 and widens the index to 64.
            index.size = index.size.expandedTo(
                QSize(index.parts.back().cells.right() + 1, index.parts.back().cells.bottom() + 1));
        }
        bSplit = parts.IsSplit();
        // The index is an output too and must not land on a file the map reads. A single part gets
        // no index.
        if (bSplit)
            RefuseReplacingInputs(inputs, QFileInfo(CPartIndex::PathFor(wok.absoluteFilePath())),
                                  CPartIndex::PathFor(strWokPath));
    } catch (const CInterchangeException& e) {
        throw CInterchangeException(
            QStringLiteral("%1 cannot be imported: %2").arg(strInPath, e.GetErrorMessage()));
    }
    std::vector<QStringList> partWarnings;
    for (std::size_t i = 0; i < plans.size(); ++i)
        partWarnings.push_back(WritePart(plans[i], wokPaths[i], strInPath));
    // What every part says is the whole map's, said once; the rest with the part's name.
    for (const QString& strWarning : partWarnings.front())
        if (std::all_of(partWarnings.begin(), partWarnings.end(),
                        [&](const QStringList& list) { return list.contains(strWarning); }))
            warnings << strWarning;
    // With one plan the loop above has already taken all its warnings, so this one is skipped. For
    // several, a warning already in the list is not repeated under a part's name.
    for (std::size_t i = 0; i < plans.size() && plans.size() > 1; ++i)
        for (const QString& strWarning : partWarnings[i])
            if (!warnings.contains(strWarning))
                warnings << QFileInfo(wokPaths[i]).fileName() + QStringLiteral(": ") + strWarning;
    // Reached after every WritePart has returned; one that throws leaves the index unwritten, so a
    // new index does not name parts that were not saved.
    if (bSplit) {
        const QString strIndex = CPartIndex::PathFor(wok.absoluteFilePath());
        CFile file;
        file.Open(QFileInfo(strIndex).fileName(), CFile::modeWrite, wok.absolutePath());
        const QByteArray text = index.Text();
        file.Write(text.constData(), std::size_t(text.size()));
        CFile::CommitTogether({&file});
    }
    return warnings;
}

} // namespace

// Done is not called once writing has begun, so a stop caught here means that no file was touched.
// The empty list is also what an import without warnings returns.
QStringList CTiledImporter::Import(const CString& strInPath, const CString& strWokPath,
                                   const CImportOptions& options, CProgress* pProgress) {
    CSteps steps(pProgress);
    try {
        return ImportWith(strInPath, strWokPath, options, steps);
    } catch (const CSteps::CStopped&) {
        return {};
    }
}
