/*
 * Draws the program's small artwork in code instead of loading bitmaps. The toolbar strip comes
 * from a table of character rows: the drawing loop cuts the table into pictures by a fixed row
 * count, and ColourOf turns each character that is not transparent into a colour. The icon is
 * computed from the size asked for. Both drawing functions paint straight into the caller's device
 * context and keep no state, so what it held before stays wherever they skip a pixel.
 */
#include "pictures.h"

#include "dc.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// One character per pixel, 16 x 15 per picture, in the 16 colours of toolbar pictures;
// '.' is the transparent background.
constexpr std::string_view pictures[] = {
    // new
    "................",
    "...kkkkkkkk.....",
    "...kwwwwwwkk....",
    "...kwwwwwwkwk...",
    "...kwwwwwwkkkk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kkkkkkkkkkk..",
    "................",
    // open
    "................",
    "..........kkk...",
    ".........k...k.k",
    "..............kk",
    ".kkk.........kkk",
    "kyyykkkkkkk.....",
    "kywywywywyk.....",
    "kwywywykkkkkkkkk",
    "kywywykYYYYYYYYk",
    "kwywykYYYYYYYYk.",
    "kywykYYYYYYYYk..",
    "kwykYYYYYYYYk...",
    "kykYYYYYYYYk....",
    "kkkkkkkkkkk.....",
    "................",
    // save
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kCkwwwwwwwwkCk.",
    ".kCkwwwwwwwwkkk.",
    ".kCkwwwwwwwwkCk.",
    ".kCkwwwwwwwwkCk.",
    ".kCCkkkkkkkkCCk.",
    ".kCCCCCCCCCCCCk.",
    ".kCCkkkkkkkkCCk.",
    ".kCCkkkkkkwkCCk.",
    ".kCCkkkkkkwkCCk.",
    ".kCCkkkkkkwkCCk.",
    "..kkkkkkkkkkkkk.",
    "................",
    "................",
    // cut
    "................",
    "....k.....k.....",
    "....k.....k.....",
    "....k.....k.....",
    "....kk...kk.....",
    ".....k...k......",
    ".....kk.kk......",
    "......kkk.......",
    ".......k........",
    "......BkB.......",
    "....BBB.BBB.....",
    "...B..B.B..B....",
    "...B..B.B..B....",
    "...B..B.B..B....",
    "....BB...BB.....",
    // copy
    "................",
    "kkkkkk..........",
    "kwwwwkk.........",
    "kwkkwkwk........",
    "kwwwwkkkkkk.....",
    "kwkkkkwwwwkk....",
    "kwwwwkwkkwkwk...",
    "kwkkkkwwwwkkkk..",
    "kwwwwkwkkkkkwk..",
    "kkkkkkwwwwwwwk..",
    ".....kwkkkkkwk..",
    ".....kwwwwwwwk..",
    ".....kkkkkkkkk..",
    "................",
    "................",
    // paste
    "....kkkk........",
    ".kkkkyykkkk.....",
    "kYYkykkykYYk....",
    "kYkkkkkkkkYk....",
    "kYYYYYYYYYYk....",
    "kYYYYkkkkkkk....",
    "kYYYYkwwwwkwk...",
    "kYYYYkwkkwkwwk..",
    "kYYYYkwwwwkkkkk.",
    "kYYYYkwkkkwwwwk.",
    "kYYYYkwwwwwwwwk.",
    ".kkkkkwkkkkkkwk.",
    ".....kwwwwwwwwk.",
    ".....kkkkkkkkkk.",
    "................",
    // print
    "................",
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwkkkkwk....",
    "....kwwwwwwk....",
    "..kkkkkkkkkkkk..",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwlwk.",
    ".kggggggggggggk.",
    ".kkkkkkkkkkkkkk.",
    "..kwwwwwwwwwwk..",
    "..kwkkkkkkkkwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
    "................",
    // tileattr
    "................",
    "..BBB......BBB..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..B....bb....B..",
    "..BBB......BBB..",
    "................",
    // t1
    "................",
    "................",
    "................",
    "................",
    "..GGGGG....G....",
    "....G.....GG....",
    "....G......G....",
    "....G......G....",
    "....G......G....",
    "....G......G....",
    "....G.....GGG...",
    "................",
    "................",
    "................",
    "................",
    // t2
    "................",
    "................",
    "................",
    "................",
    "..CCCCC...CCC...",
    "....C....C...C..",
    "....C........C..",
    "....C.......C...",
    "....C......C....",
    "....C.....C.....",
    "....C....CCCCC..",
    "................",
    "................",
    "................",
    "................",
    // on
    "................",
    "................",
    "................",
    "................",
    "...PPP...P...P..",
    "..P...P..PP..P..",
    "..P...P..P.P.P..",
    "..P...P..P.P.P..",
    "..P...P..P..PP..",
    "..P...P..P...P..",
    "...PPP...P...P..",
    "................",
    "................",
    "................",
    "................",
    // ta
    "................",
    "................",
    "................",
    "................",
    "..RRRRR....R....",
    "....R.....R.R...",
    "....R....R...R..",
    "....R....R...R..",
    "....R....RRRRR..",
    "....R....R...R..",
    "....R....R...R..",
    "................",
    "................",
    "................",
    "................",
    // eraser
    "................",
    "................",
    "..........kkkk..",
    ".........krrrrk.",
    "........krrrrrk.",
    ".......krrrrrk..",
    "......kwkrrrk...",
    ".....kwwwkrk....",
    "....kwwwwwk.....",
    "...kwwwwwk......",
    "...kwwwwk.......",
    "....kwwk........",
    ".....kk.........",
    "..........kkkkk.",
    "................",
    // grid
    "................",
    ".kkkkkkkkkkkkk..",
    ".kww.k..wkww.k..",
    ".kww.k..wkww.k..",
    ".k..wkww.k..wk..",
    ".kkkkkkkkkkkkk..",
    ".k..wkww.k..wk..",
    ".k..wkww.k..wk..",
    ".kww.k..wkww.k..",
    ".kkkkkkkkkkkkk..",
    ".kww.k..wkww.k..",
    ".kww.k..wkww.k..",
    ".k..wkww.k..wk..",
    ".kkkkkkkkkkkkk..",
    "................",
    // Tile1 shown
    "................",
    "....kkkkkkk.....",
    "..kk.......kk...",
    ".k....kkk....k..",
    "k....kbbbk....k.",
    ".k....kkk....k..",
    "..kk.......kk...",
    "....kkkkkkk.....",
    "................",
    ".......G........",
    "......GG........",
    ".......G........",
    ".......G........",
    "......GGG.......",
    "................",
    // Tile2 shown
    "................",
    "....kkkkkkk.....",
    "..kk.......kk...",
    ".k....kkk....k..",
    "k....kbbbk....k.",
    ".k....kkk....k..",
    "..kk.......kk...",
    "....kkkkkkk.....",
    "................",
    "......GGG.......",
    "........G.......",
    "......GGG.......",
    "......G.........",
    "......GGG.......",
    "................",
    // objects shown
    "................",
    "....kkkkkkk.....",
    "..kk.......kk...",
    ".k....kkk....k..",
    "k....kbbbk....k.",
    ".k....kkk....k..",
    "..kk.......kk...",
    "....kkkkkkk.....",
    "................",
    ".......PP.......",
    "......P..P......",
    "......P..P......",
    ".......PP.......",
    "................",
    "................",
    // keep other layers
    "................",
    "................",
    "..gggggggggggg..",
    "..g..........g..",
    "..gggggggggggg..",
    "................",
    "..bbbbbbbbbbbb..",
    "..bbbbbbbbbbbb..",
    "..bbbbbbbbbbbb..",
    "................",
    "..gggggggggggg..",
    "..g..........g..",
    "..gggggggggggg..",
    "................",
    "................",
    // face
    "................",
    ".....kkkkkk.....",
    "...kkyyyyyykk...",
    "..kyyyyyyyyyyk..",
    "..kyyykyykyyyk..",
    ".kyyyykyykyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyykyyyyyykyyk.",
    "..kyykyyyykyyk..",
    "..kyyykkkkyyyk..",
    "...kkyyyyyykk...",
    ".....kkkkkk.....",
    "................",
    "................",
};

// Also the step from one picture to the next in the strip. It must agree with the button width in
// the toolbar resource, and each row of the table needs at least this many characters, as they are
// read by index with no length check.
constexpr int nPictureWidth = 16;
// Nothing in the table marks where a picture ends; this count alone finds it. One row too many or
// too few shifts every picture after it.
constexpr int nPictureHeight = 15;

// Case tells bright from dark for yellow, blue and red: 'y' is full yellow, 'Y' half as strong.
// Green differs, since 'g' is grey: 'l' is the bright green and 'G' the dark one.
COLORREF ColourOf(char ch) {
    switch (ch) {
    case 'k':
        return RGB(0, 0, 0);
    case 'w':
        return RGB(255, 255, 255);
    case 'g':
        return RGB(128, 128, 128);
    case 'y':
        return RGB(255, 255, 0);
    case 'Y':
        return RGB(128, 128, 0);
    case 'b':
        return RGB(0, 0, 255);
    case 'B':
        return RGB(0, 0, 128);
    case 'r':
        return RGB(255, 0, 0);
    case 'R':
        return RGB(128, 0, 0);
    case 'G':
        return RGB(0, 128, 0);
    case 'l':
        return RGB(0, 255, 0);
    case 'C':
        return RGB(0, 128, 128);
    case 'P':
        return RGB(128, 0, 128);
    default:
        // Also the answer for a letter not listed above, so a mistyped one shows as a light grey
        // pixel and raises no error.
        return RGB(192, 192, 192);
    }
}

} // namespace

// The whole strip takes 19 * 16 = 304 pixels across and 15 down, starting at the origin of dc.
void DrawToolBarPictures(CDC& dc) {
    // 285 rows / 15 = 19. The division rounds down, so with one row missing the last picture would
    // be left out whole.
    constexpr int nPictures = int(std::size(pictures)) / nPictureHeight;
    for (int nPicture = 0; nPicture < nPictures; ++nPicture) {
        for (int y = 0; y < nPictureHeight; ++y) {
            // For picture 1 and y = 1 this is row 16 of the table; its first 'k', at x = 10, lands
            // at 1 * 16 + 10 = 26 across and 1 down.
            const std::string_view row = pictures[nPicture * nPictureHeight + y];
            for (int x = 0; x < nPictureWidth; ++x) {
                if (row[std::size_t(x)] != '.')
                    dc.SetPixel(nPicture * nPictureWidth + x, y, ColourOf(row[std::size_t(x)]));
            }
        }
    }
}

void DrawAppIcon(CDC& dc, int nSize) {
    // A 3 x 3 patch of map: grass, water and path tiles under a black grid.
    static constexpr COLORREF tiles[3][3] = {
        {RGB(0, 160, 0), RGB(0, 160, 0), RGB(0, 96, 224)},
        {RGB(200, 160, 80), RGB(0, 160, 0), RGB(0, 96, 224)},
        {RGB(200, 160, 80), RGB(200, 160, 80), RGB(0, 160, 0)},
    };
    // Cells are whole pixels, so up to two pixels are left over: size 16 gives cells of 5 and 1
    // left, 32 cells of 10 and 2 left, 48 cells of 16 and none. Below 3 the cells have no width.
    const int nCell = nSize / 3;
    // Half the remainder goes before the patch: 1 pixel for size 32, but 0 for 16, whose spare
    // column and row stay unpainted at the right and bottom.
    const int nOrigin = (nSize - 3 * nCell) / 2;
    // Neighbouring cells share an edge coordinate, and a rectangle's right and bottom lie outside
    // it, so they meet with no gap or overlap.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            dc.FillSolidRect(CRect(nOrigin + col * nCell, nOrigin + row * nCell,
                                   nOrigin + (col + 1) * nCell, nOrigin + (row + 1) * nCell),
                             tiles[row][col]);
    // Three cells need four lines each way. They come after the fills, which would cover them, and
    // use the pen already selected in dc; a fresh device context has a black one.
    for (int i = 0; i <= 3; ++i) {
        // The last line would fall one pixel outside the patch, so it is pulled in: size 16 has
        // lines at 0, 5, 10 and 14, size 32 at 1, 11, 21 and 30.
        const int nLine = std::min(nOrigin + i * nCell, nOrigin + 3 * nCell - 1);
        dc.MoveTo(nLine, nOrigin);
        // LineTo leaves out its end point, so the line stops on the patch's last pixel.
        dc.LineTo(nLine, nOrigin + 3 * nCell);
        dc.MoveTo(nOrigin, nLine);
        dc.LineTo(nOrigin + 3 * nCell, nLine);
    }
}
