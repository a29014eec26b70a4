#!/usr/bin/env python3
"""Writes the conformance work files and their images, from this script alone (Python's
standard library):

    tests/conformance/make-conformance.py [TARVEL_TOOL]

With the path of tarvel-tool it also writes image-jpeg.jpg through Qt's JPEG writer and draws
each map that opens into CASE.png, the picture every loader must match pixel for pixel.
README.md in this folder lists the cases.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CELL = 8
KEY = (255, 0, 255)
KEY_WORD = KEY[0] | KEY[1] << 8 | KEY[2] << 16


def png(width, height, pixels):
    """A PNG of pixels (rows of (r, g, b) or (r, g, b, a)), 8 bits a channel."""
    channels = len(pixels[0][0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    colour_type = 6 if channels == 4 else 2
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_file(width, height, depth, colour_type, rows, extra=b""):
    """A PNG of raw rows (bytes each, unfiltered), with chunks such as PLTE and tRNS."""
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
            + extra + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def png16(pixels):
    """A 16-bit RGBA PNG of rows of (r, g, b, a), each 0..65535."""
    rows = [b"".join(struct.pack(">4H", *px) for px in row) for row in pixels]
    return png_file(len(pixels[0]), len(pixels), 16, 6, rows)


def png_palette(indices, palette, alphas):
    """An 8-bit palette PNG; alphas (tRNS) for the first entries."""
    rows = [bytes(row) for row in indices]
    extra = (png_chunk(b"PLTE", b"".join(bytes(c) for c in palette)) +
             png_chunk(b"tRNS", bytes(alphas)))
    return png_file(len(indices[0]), len(indices), 8, 3, rows, extra)


def png_rgb_trns(pixels, transparent):
    """An 8-bit RGB PNG whose pixels of the colour transparent are transparent (tRNS)."""
    rows = [bytes(c for px in row for c in px) for row in pixels]
    return png_file(len(pixels[0]), len(pixels), 8, 2, rows,
                    png_chunk(b"tRNS", struct.pack(">3H", *transparent)))


def bmp32(pixels):
    """A 32-bit BMP (BITMAPINFOHEADER, BI_RGB), bottom-up, of rows of (r, g, b, fourth)."""
    width, height = len(pixels[0]), len(pixels)
    data = b"".join(bytes((b, g, r, x)) for row in reversed(pixels) for (r, g, b, x) in row)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info)) + info + data


def gif(indices, palette, transparent):
    """A GIF89a of 256 palette entries with a transparent index, LZW-coded without growing
    its codes: a clear code before each 254 indices keeps every code 9 bits wide."""
    width, height = len(indices[0]), len(indices)
    flat = [i for row in indices for i in row]
    codes = []
    for start in range(0, len(flat), 254):
        codes.append(256)
        codes.extend(flat[start:start + 254])
    codes.append(257)
    bits, nbits, data = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + bytes(data[i:i + 255])
                      for i in range(0, len(data), 255))
    table = b"".join(bytes(c) for c in palette) + b"\0" * (3 * (256 - len(palette)))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + table +
            b"\x21\xf9\x04" + struct.pack("<BHB", 1, 0, transparent) + b"\0" +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x08" + blocks + b"\0;")


def tile_colour(index, x, y):
    """Tile index's pixel (x, y): a pattern of its own, a third of it in the key colour."""
    if (x + 2 * y + index) % 3 == 0:
        return KEY
    return ((40 + index * 23 + x * 13) % 256, (90 + index * 41 + y * 17) % 256,
            (index * 67 + x * y * 5) % 256)


def tileset(cols, rows, alpha=False, size=None):
    """An image of cols x rows tiles, tile index i at column i // rows, row i % rows, or of
    that pattern cut to size."""
    width, height = size or (cols * CELL, rows * CELL)
    pixels = []
    for py in range(height):
        row = []
        for px in range(width):
            index = (px // CELL) * rows + py // CELL
            colour = tile_colour(index, px % CELL, py % CELL)
            if alpha:
                # Every alpha from fully transparent to opaque, key pixels included.
                colour += ((px * 37 + py * 11) % 256 if (px + py) % 5 else 0,)
            row.append(colour)
        pixels.append(row)
    return png(width, height, pixels)


def wallpaper(width, height, alpha=False):
    """A picture whose channels run through their whole range."""
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            colour = ((x * 255) // (width - 1), (y * 255) // (height - 1), (x * 7 + y * 13) % 256)
            if alpha:
                colour += ((x * 11 + y * 29) % 256,)
            row.append(colour)
        pixels.append(row)
    return png(width, height, pixels)


# The image kinds: each a 48 x 32 picture whose top-left 3 x 3 tiles serve as the tileset and
# whose whole serves as the wallpaper, so that both the colours and the alpha count.
KIND_SIZE = (48, 32)


def kind_index(x, y):
    """A palette index for each pixel: the tile pattern's key pixels take index 0."""
    if x < 3 * CELL and y < 3 * CELL and tile_colour((x // CELL) * 3 + y // CELL, x % CELL,
                                                     y % CELL) == KEY:
        return 0
    return 1 + (x * 7 + y * 13 + (x * y) % 5) % 255


def kind_palette():
    """256 colours: the key colour first, then colours spread over the whole range."""
    return [KEY] + [((i * 53) % 256, (i * 97 + 40) % 256, (255 - i * 29) % 256)
                    for i in range(1, 256)]


def kind_images():
    width, height = KIND_SIZE
    palette = kind_palette()
    index = [[kind_index(x, y) for x in range(width)] for y in range(height)]
    colour = [[palette[i] for i in row] for row in index]
    # 16-bit channels that 8-bit rounding and truncation tell apart: green 200 is 1 rounded
    # but 0 truncated, so a key pixel of it is no key pixel.
    wide = [[(65535, 200 if (x + y) % 2 else 0, 65535, 65535) if index[y][x] == 0 else
             ((x * 1361 + y * 977) % 65536, (x * 3203 + y * 5471 + 128) % 65536,
              (x * y * 331 + 64) % 65536, (x * 2039 + y * 1187) % 65536)
             for x in range(width)] for y in range(height)]
    # The fourth byte of a 32-bit BMP runs through every value.
    fourth = [[c + ((x * 37 + y * 11) % 256,) for x, c in enumerate(row)]
              for y, row in enumerate(colour)]
    # Palette alphas for the first 96 entries, 0 among them; the key entry opaque.
    alphas = [255, 0] + [(i * 41) % 256 for i in range(2, 96)]
    # A truecolour transparent colour that a quarter of the pixels hold.
    clear = (10, 200, 30)
    trns = [[clear if index[y][x] and (x // 2 + y // 2) % 4 == 0 else c
             for x, c in enumerate(row)] for y, row in enumerate(colour)]
    # GIF's transparent index 7, whose palette colour is not black.
    images = {
        "image-png16.png": png16(wide),
        "image-bmp32.bmp": bmp32(fourth),
        "image-palette-trns.png": png_palette(index, palette, alphas),
        "image-rgb-trns.png": png_rgb_trns(trns, clear),
        "image-gif.gif": gif(index, palette, 7),
    }
    assert sorted(images) == sorted(KIND_IMAGES)
    return images


KIND_IMAGES = ["image-png16.png", "image-bmp32.bmp", "image-palette-trns.png",
               "image-rgb-trns.png", "image-gif.gif"]


def write_jpeg(tool):
    """image-jpeg.jpg: the opaque palette picture as Qt writes a JPEG (quality 75, 4:2:0),
    through tarvel-tool render of a map that is only that wallpaper."""
    width, height = KIND_SIZE
    palette = kind_palette()
    source = png(width, height, [[palette[kind_index(x, y)] for x in range(width)]
                                 for y in range(height)])
    with tempfile.TemporaryDirectory() as folder:
        for name, data in {"source.png": source, "source.map": b"", "source.tile": b"",
                           "source.wok": wok("", 0, 0, width // CELL, height // CELL,
                                             "source.map", "source.png", alpha=255)}.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        subprocess.run([tool, "render", "source.wok", os.path.join(HERE, "image-jpeg.jpg")],
                       cwd=folder, check=True, stderr=subprocess.DEVNULL)


def marked(text):
    """A string as the editor writes it: the Unicode marker, the length, UTF-16LE."""
    units = text.encode("utf-16-le")
    n = len(units) // 2
    if n < 0xFF:
        prefix = struct.pack("<B", n)
    elif n < 0xFFFE:
        prefix = struct.pack("<BH", 0xFF, n)
    else:
        prefix = struct.pack("<BHI", 0xFF, 0xFFFF, n)
    return b"\xff\xfe\xff" + prefix + units


def unmarked(text):
    """A string as other writers store it: a one-byte length and single-byte text."""
    data = text.encode("ascii")
    return struct.pack("<B", len(data)) + data


def wok(tileset_name, tile_cols, tile_rows, map_cols, map_rows, map_name, wallpaper_name="",
        alpha=128, key=KEY_WORD, cell=(CELL, CELL), strings=marked, tail=b""):
    names = [strings(n) if isinstance(n, str) else n
             for n in (tileset_name, map_name, wallpaper_name)]
    return (names[0] + struct.pack("<6i", tile_cols, tile_rows, cell[0], cell[1], map_cols,
                                   map_rows) + names[1] + names[2] +
            struct.pack("<iI", alpha, key) + tail)


def word(tile1=0, tile2=0, attr=0, obj=0):
    return tile1 << 24 | tile2 << 16 | attr << 8 | obj


def words(values):
    return struct.pack("<%dI" % len(values), *values)


def grid_of_layers(cols, rows, numbers):
    """Column-major cells that put the tile numbers through every layer and mix of layers."""
    cells = []
    for k in range(cols * rows):
        n = numbers[k % len(numbers)]
        m = numbers[(k * 5 + 3) % len(numbers)]
        cells.append([word(tile1=n), word(tile2=n), word(obj=n), word(tile1=n, tile2=m),
                      word(tile1=m, obj=n, attr=7), word(tile2=n, obj=m),
                      word(tile1=n, tile2=m, obj=n), 0][k % 8])
    return cells


def cases():
    """Every case: name -> (.wok bytes, .map bytes or None, .tile bytes or None). The refused
    cases name refused.map, which exists, so that only what the case shows refuses them."""
    nine = list(range(1, 10))
    tile9 = words([word(attr=i) for i in range(9)])
    c = {}

    def case(name, wok_bytes, map_words=None, tile=tile9, map_bytes=None):
        if map_bytes is None and map_words is not None:
            map_bytes = words(map_words)
        c[name] = (wok_bytes, map_bytes, tile)

    # Drawing rules.
    case("layers", wok("tiles.png", 3, 3, 6, 4, "layers.map"), grid_of_layers(6, 4, nine))
    case("tileset-alpha", wok("tiles-alpha.png", 3, 3, 6, 4, "tileset-alpha.map"),
         grid_of_layers(6, 4, nine))
    case("key-fourth-byte", wok("tiles.png", 3, 3, 6, 4, "key-fourth-byte.map",
                                key=KEY_WORD | 0x7F000000), grid_of_layers(6, 4, nine))
    # The image is 4 x 4 tiles, the grid 3 x 3: numbers 10-16 lie in the image, past the grid.
    case("past-the-grid", wok("tiles.png", 3, 3, 6, 4, "past-the-grid.map"),
         grid_of_layers(6, 4, [1, 9, 10, 11, 13, 16, 17, 255]))
    # A grid of 4 x 5 tiles over an image of 4 x 4: the fifth row is cut off.
    case("cut-off-tiles", wok("tiles.png", 4, 5, 6, 4, "cut-off-tiles.map"),
         grid_of_layers(6, 4, [1, 4, 5, 6, 9, 10, 15, 20]), words([0] * 20))
    case("no-tileset-grid", wok("tiles.png", 0, 3, 6, 4, "no-tileset-grid.map"),
         grid_of_layers(6, 4, nine), b"")
    case("wallpaper", wok("tiles.png", 3, 3, 6, 4, "wallpaper.map", "paper.png", alpha=128),
         grid_of_layers(6, 4, nine))
    case("wallpaper-opaque", wok("tiles.png", 3, 3, 6, 4, "wallpaper-opaque.map", "paper.png",
                                 alpha=255), [0] * 24)
    case("wallpaper-alpha", wok("tiles.png", 3, 3, 6, 4, "wallpaper-alpha.map",
                                "paper-alpha.png", alpha=200), grid_of_layers(6, 4, nine))
    case("wallpaper-small", wok("tiles.png", 3, 3, 6, 4, "wallpaper-small.map",
                                "paper-small.png", alpha=77), grid_of_layers(6, 4, nine))
    case("alpha-low-byte", wok("tiles.png", 3, 3, 6, 4, "alpha-low-byte.map", "paper.png",
                               alpha=256 + 100), [0] * 24)
    case("alpha-zero-byte", wok("tiles.png", 3, 3, 6, 4, "alpha-zero-byte.map", "paper.png",
                                alpha=-256), grid_of_layers(6, 4, nine))
    case("alpha-negative", wok("tiles.png", 3, 3, 6, 4, "alpha-negative.map", "paper.png",
                               alpha=-1), [0] * 24)
    # 23 whole words and 3 bytes of a 24th; the map has 30 cells.
    layered = words(grid_of_layers(6, 5, nine))
    case("short-map", wok("tiles.png", 3, 3, 6, 5, "short-map.map"),
         map_bytes=layered[:23 * 4] + bytes([0x05, 0x02, 0x03]))
    case("long-map", wok("tiles.png", 3, 3, 6, 4, "long-map.map", tail=b"more"),
         map_bytes=layered[:24 * 4] + words([word(tile1=1)] * 5) + b"\x01", tile=tile9 + b"xy")
    case("missing-images", wok("absent.png", 3, 3, 6, 4, "missing-images.map", "absent.png"),
         grid_of_layers(6, 4, nine))
    # Names that climb out of the folder, even to the files the other cases use.
    case("images-outside", wok("../conformance/tiles.png", 3, 3, 6, 4, "images-outside.map",
                               "./../conformance/paper.png"), grid_of_layers(6, 4, nine))
    case("unmarked-strings", wok("tiles.png", 3, 3, 6, 4, "unmarked-strings.map", "paper.png",
                                 strings=unmarked), grid_of_layers(6, 4, nine))
    # The longer length forms, for short strings too: 16-bit, 32-bit and 64-bit.
    long_forms = wok(b"\xff\xfe\xff\xff" + struct.pack("<H", 9) + "tiles.png".encode("utf-16-le"),
                     3, 3, 6, 4,
                     b"\xff\xfe\xff\xff\xff\xff" + struct.pack("<I", 16) +
                     "length-forms.map".encode("utf-16-le"),
                     b"\xff\xfe\xff\xff\xff\xff\xff\xff\xff\xff" + struct.pack("<Q", 9) +
                     "paper.png".encode("utf-16-le"))
    case("length-forms", long_forms, grid_of_layers(6, 4, nine))
    case("unmarked-long-length", wok(b"\xff" + struct.pack("<H", 9) + b"tiles.png", 3, 3, 6, 4,
                                     unmarked("unmarked-long-length.map")),
         grid_of_layers(6, 4, nine))

    # A tileset 3.5 tiles wide and 2.5 high under a grid of 4 x 3: only the whole tiles draw.
    case("part-cut-tiles", wok("tiles-cut.png", 4, 3, 6, 4, "part-cut-tiles.map"),
         grid_of_layers(6, 4, list(range(1, 13))), words([0] * 12))
    case("no-tileset-rows", wok("tiles.png", 3, 0, 6, 4, "no-tileset-rows.map"),
         grid_of_layers(6, 4, nine), b"")
    # Each image kind as the tileset and as the wallpaper.
    for image in KIND_IMAGES:
        name = "kind" + os.path.splitext(image)[0][len("image"):]
        case(name, wok(image, 3, 3, 6, 4, name + ".map", image, alpha=200),
             grid_of_layers(6, 4, nine))
    # A JPEG's colours are the decoder's approximation: only opaque layers, over itself.
    case("kind-jpeg", wok("image-jpeg.jpg", 3, 3, 6, 4, "kind-jpeg.map", "image-jpeg.jpg",
                          alpha=255),
         [word(tile1=n) if k % 3 else 0 for k, n in enumerate(nine * 3)][:24])

    # Refusals: nothing of these opens.
    case("refused-truncated", wok("tiles.png", 3, 3, 6, 4, "refused.map")[:60])
    case("refused-64-bit-length", wok(b"\xff\xfe\xff\xff\xff\xff\xff\xff\xff\xff" +
                                         struct.pack("<Q", 0x80000000) + b"t\0", 3, 3, 6, 4,
                                         "refused.map"))
    case("refused-length-past-end", wok(b"\xff\xfe\xff\xc8" + "tiles.png".encode("utf-16-le"),
                                           3, 3, 6, 4, "refused.map"))
    case("refused-control-character", wok("tiles\n.png", 3, 3, 6, 4, "refused.map"))
    case("refused-cell-width", wok("tiles.png", 3, 3, 6, 4, "refused.map", cell=(0, CELL)))
    case("refused-negative-rows", wok("tiles.png", 3, 3, 6, -4, "refused.map"))
    case("refused-too-many-tiles", wok("tiles.png", 16, 16, 6, 4, "refused.map"))
    case("refused-tiles-overflow", wok("tiles.png", 65536, 65536, 6, 4, "refused.map"))
    case("refused-picture-too-wide", wok("tiles.png", 3, 3, 1 << 20, 1, "refused.map",
                                            cell=(1 << 11, CELL)))
    case("refused-too-many-cells", wok("tiles.png", 3, 3, 1 << 15, 1 << 15, "refused.map",
                                          cell=(1, 1)))
    case("refused-map-name-empty", wok("tiles.png", 3, 3, 6, 4, ""))
    case("refused-map-name-absolute", wok("tiles.png", 3, 3, 6, 4, "/refused.map"))
    case("refused-map-name-outside", wok("tiles.png", 3, 3, 6, 4, "x/../../refused.map"))
    # Qt takes a leading ':' for one of its built-in resources: absolute too.
    case("refused-map-name-resource", wok("tiles.png", 3, 3, 6, 4, ":refused.map"))
    case("refused-map-name-slash", wok("tiles.png", 3, 3, 6, 4, "refused.map/"))
    # "." is the folder itself, which is no file.
    case("refused-map-folder", wok("tiles.png", 3, 3, 6, 4, "."))
    # Unmarked text that is valid UTF-8 is UTF-8 under every locale: C2 85 is U+0085.
    case("refused-unmarked-control", wok(b"\x0btiles\xc2\x85.png", 3, 3, 6, 4,
                                         unmarked("refused.map")))
    case("refused-map-missing", wok("tiles.png", 3, 3, 6, 4, "absent.map"))
    case("refused-tile-missing", wok("tiles.png", 3, 3, 6, 4, "refused-tile-missing.map"),
         [0] * 24, None)
    return c


def main():
    files = {
        "tiles.png": tileset(4, 4),
        "tiles-alpha.png": tileset(3, 3, alpha=True),
        "paper.png": wallpaper(56, 40),
        "paper-alpha.png": wallpaper(48, 32, alpha=True),
        "paper-small.png": wallpaper(20, 44),
        "tiles-cut.png": tileset(4, 3, size=(28, 20)),
        "refused.map": words([0] * 24),
    }
    files.update(kind_images())
    for name, (wok_bytes, map_bytes, tile_bytes) in cases().items():
        files[name + ".wok"] = wok_bytes
        if map_bytes is not None:
            files[name + ".map"] = map_bytes
        if tile_bytes is not None:
            files[name + ".tile"] = tile_bytes
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    if len(sys.argv) > 1:
        tool = os.path.abspath(sys.argv[1])
        write_jpeg(tool)
        for name in cases():
            if not name.startswith("refused-"):
                subprocess.run([tool, "render", name + ".wok", name + ".png"], cwd=HERE,
                               check=True, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
