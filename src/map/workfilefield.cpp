/*
 * Holds one table entry per header field, pairing its name with a function that gives its value as
 * JSON and one that copies it between headers. Code that compares or merges headers can loop over
 * the table without naming a member.
 */
#include "workfilefield.h"

#include "workfileheader.h"

namespace {

// "#rrggbb", with the fourth byte, which drawing ignores, only when it is set.
QJsonValue KeyColourValue(const CWorkFileHeader& h) {
    // Red is the lowest byte: 0x00563412 gives "#123456".
    const COLORREF clr = h.clrTileKey;
    QString str = QStringLiteral("#%1%2%3")
                      .arg(clr & 0xFF, 2, 16, QLatin1Char('0'))
                      .arg(clr >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
                      .arg(clr >> 16 & 0xFF, 2, 16, QLatin1Char('0'));
    // Keeps colours that differ in this byte alone different as text: 0x01563412 gives "#123456
    // (fourth byte 1)".
    if (clr >> 24 != 0)
        str += QStringLiteral(" (fourth byte %1)").arg(clr >> 24);
    return str;
}

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// CWorkFileField.
#define TARVEL_FIELD(name, member, own)                                                            \
    CWorkFileField {                                                                               \
        name, own, [](const CWorkFileHeader& h) { return QJsonValue(h.member); },                  \
            [](CWorkFileHeader& to, const CWorkFileHeader& from) { to.member = from.member; }      \
    }

// Kept in the order CWorkFileHeader::Read takes the fields. The key colour is written out because
// its value is formatted text, not the member itself.
const CWorkFileField fields[] = {
    TARVEL_FIELD("tileset", strTilesetPath, false),
    TARVEL_FIELD("tile_cols", nTileCols, false),
    TARVEL_FIELD("tile_rows", nTileRows, false),
    TARVEL_FIELD("cell_width", nCellWidth, false),
    TARVEL_FIELD("cell_height", nCellHeight, false),
    TARVEL_FIELD("map_cols", nMapCols, false),
    TARVEL_FIELD("map_rows", nMapRows, false),
    TARVEL_FIELD("map_file", strMapFile, true),
    TARVEL_FIELD("wallpaper", strWallpaperPath, false),
    TARVEL_FIELD("wallpaper_alpha", nWallpaperAlpha, false),
    CWorkFileField{
        "key_color", false, KeyColourValue,
        [](CWorkFileHeader& to, const CWorkFileHeader& from) { to.clrTileKey = from.clrTileKey; }},
};

#undef TARVEL_FIELD

} // namespace

std::span<const CWorkFileField> CWorkFileField::All() {
    return fields;
}
