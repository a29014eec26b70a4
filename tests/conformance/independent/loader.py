#!/usr/bin/env python3
"""A loader and drawer of Tarvel work files (NAME.wok, NAME.map, NAME.tile), written from
docs/work-file-format.md alone, to check that the document is enough to read every map as
Tarvel does.

    loader.py LEVEL.wok PICTURE.png

draws the map's picture into PICTURE.png, or says why the work file is refused (status 1).
PNG images are decoded here, by the document's rules for each PNG kind; other images are
decoded with Pillow, whose 8-bit RGBA matches those rules for BMP, GIF and JPEG.
"""
import dataclasses
import io
import os
import stat
import struct
import sys
import zlib

from PIL import Image


class Refused(Exception):
    """The work file is refused: nothing of it opens."""


# ---- Images --------------------------------------------------------------------------------

@dataclasses.dataclass
class Bitmap:
    """An image as 8-bit straight RGBA, row by row."""
    width: int
    height: int
    pixels: list  # (r, g, b, a) tuples
    kind: str     # the image format, as "PNG" or "JPEG"

    def pixel(self, x, y):
        return self.pixels[y * self.width + x]


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PNG_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # grey, RGB, palette, grey and alpha, RGBA
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]  # first column, first row, column step, row step of each pass


def png_unfilter(raw, pos, stride, rows, bpp):
    """Undoes the filters of `rows` rows of `stride` bytes starting at `pos`; returns them and
    the position after them."""
    lines, prior = [], bytearray(stride)
    for _ in range(rows):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if len(line) < stride or kind > 4:
            raise ValueError("damaged PNG rows")
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prior[i]
            c = prior[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        lines.append(line)
        prior = line
    return lines, pos


def png_samples(line, depth, count):
    """The first `count` samples of an unfiltered row."""
    if depth == 16:
        return [line[2 * i] << 8 | line[2 * i + 1] for i in range(count)]
    per_byte, mask = 8 // depth, (1 << depth) - 1
    return [line[i // per_byte] >> (8 - depth * (i % per_byte + 1)) & mask for i in range(count)]


def decode_png(data):
    pos, header, palette, transparency, idat = len(PNG_SIGNATURE), None, [], None, []
    while True:
        length, chunk = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack_from(">I", data, pos + 8 + length)
        if zlib.crc32(chunk + body) != crc:
            raise ValueError("damaged PNG chunk")
        pos += 12 + length
        if chunk == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif chunk == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]
        elif chunk == b"tRNS":
            transparency = body
        elif chunk == b"IDAT":
            idat.append(body)
        elif chunk == b"IEND":
            break
    if header is None:
        raise ValueError("PNG without a header")
    width, height, depth, colour, _, _, interlace = header
    channels = PNG_CHANNELS[colour]
    raw = zlib.decompress(b"".join(idat))

    # 16-bit values are rounded, not truncated; fewer bits are stretched exactly to 0-255.
    if depth == 16:
        def scale(v):
            return (v * 255 + 32767) // 65535
    else:
        def scale(v):
            return v * 255 // ((1 << depth) - 1)
    # A tRNS chunk of a grey or RGB image names one colour, in stored samples, that is transparent.
    key = None
    if transparency is not None and colour in (0, 2):
        key = list(struct.unpack(">%dH" % channels, transparency[:2 * channels]))

    def rgba(s):
        if colour == 3:
            alpha = transparency[s[0]] if transparency and s[0] < len(transparency) else 255
            return palette[s[0]] + (alpha,)
        r, g, b = (scale(v) for v in (s[:3] if colour in (2, 6) else s[:1] * 3))
        if colour in (4, 6):
            return r, g, b, scale(s[-1])
        return r, g, b, 0 if s == key else 255

    pixels = [None] * (width * height)
    pos = 0
    for x0, y0, dx, dy in ADAM7 if interlace else [(0, 0, 1, 1)]:
        columns, rows = (width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy
        if columns == 0 or rows == 0:
            continue
        stride = (columns * channels * depth + 7) // 8
        lines, pos = png_unfilter(raw, pos, stride, rows, max(1, channels * depth // 8))
        for j, line in enumerate(lines):
            s = png_samples(line, depth, columns * channels)
            for i in range(columns):
                pixels[(y0 + j * dy) * width + x0 + i * dx] = rgba(s[i * channels:(i + 1) * channels])
    return Bitmap(width, height, pixels, "PNG")


def decode_image(data):
    """The image in `data`, by its content whatever its name; None when it does not decode."""
    try:
        if data.startswith(PNG_SIGNATURE):
            return decode_png(data)
        with Image.open(io.BytesIO(data)) as image:
            rgba = image.convert("RGBA").tobytes()
            pixels = [tuple(rgba[i:i + 4]) for i in range(0, len(rgba), 4)]
            return Bitmap(image.width, image.height, pixels, image.format)
    except (OSError, ValueError, KeyError, IndexError, struct.error, zlib.error):
        return None


# ---- Files and names -----------------------------------------------------------------------

def read_regular_file(path, limit=-1):
    """Up to `limit` bytes of the regular file at `path`; None when it is missing, unreadable or
    no regular file. It is opened without waiting, so a FIFO holds nothing up."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    except OSError:
        return None
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return None
        with os.fdopen(os.dup(fd), "rb") as f:
            return f.read(limit)
    except OSError:
        return None
    finally:
        os.close(fd)


def name_parts(name):
    """The parts of a stored file name once cleaned (empty and "." parts dropped, each ".."
    folded into the part before it); None when the name is empty, absolute or climbs out of
    the folder."""
    if name == "" or name[0] in "/:":
        return None
    parts = []
    for part in name.split("/"):
        if part == "..":
            if not parts:
                return None
            parts.pop()
        elif part not in ("", "."):
            parts.append(part)
    return parts


def path_in(folder, parts):
    """The path of a cleaned name in `folder`, as bytes: names are UTF-8 on the file system."""
    return os.path.join(folder, *(p.encode("utf-8", "surrogatepass") for p in parts))


def has_control_character(text):
    return any(ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F for c in text)


# ---- The .wok fields -----------------------------------------------------------------------

class Fields:
    """Reads the .wok file's fields one after the other."""

    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, size, field):
        if self.pos + size > len(self.data):
            raise Refused("the .wok file ends inside the %s" % field)
        self.pos += size
        return self.data[self.pos - size:self.pos]

    def uint(self, size, field):
        return int.from_bytes(self.take(size, field), "little")

    def int32(self, field):
        return int.from_bytes(self.take(4, field), "little", signed=True)

    def string(self, field):
        """A marked (UTF-16) or unmarked (single-byte) string with its length prefix."""
        marked, length = False, self.uint(1, field)
        if length == 0xFF:
            length = self.uint(2, field)
            if length == 0xFFFE:
                marked, length = True, self.uint(1, field)
                if length == 0xFF:
                    length = self.uint(2, field)
            if length == 0xFFFF:
                length = self.uint(4, field)
                if length == 0xFFFFFFFF:
                    length = self.uint(8, field)
                    if length > 0x7FFFFFFF:
                        raise Refused("the %s has a 64-bit length above 2147483647" % field)
        if marked:
            return self.take(2 * length, field).decode("utf-16-le", "surrogatepass")
        text = self.take(length, field)
        try:
            return text.decode("utf-8")
        except UnicodeDecodeError:
            # Not UTF-8: taken for CP949, as old work files written on Korean Windows hold.
            return text.decode("cp949", "replace")


# ---- Loading -------------------------------------------------------------------------------

@dataclasses.dataclass
class WorkFile:
    tileset_name: str
    tile_cols: int
    tile_rows: int
    cell_width: int
    cell_height: int
    map_cols: int
    map_rows: int
    map_name: str
    wallpaper_name: str
    alpha: int
    key: tuple            # red, green, blue
    cells: list = None    # map_cols * map_rows words, column-major
    tiles: list = None    # the tile table, tile_cols * tile_rows words
    tileset: Bitmap = None
    wallpaper: Bitmap = None


def read_words(data, count):
    """`count` little-endian words from `data`: a partial last word takes its bytes as its low
    bytes, and words past the end of `data` are 0."""
    data = data[:4 * count]
    data += bytes(-len(data) % 4)
    words = list(struct.unpack("<%dI" % (len(data) // 4), data))
    return words + [0] * (count - len(words))


def load(wok_path):
    """Opens a work file as Tarvel does, step by step; raises Refused at the first refusal."""
    folder, wok_name = os.path.split(os.fsencode(wok_path))
    if os.path.lexists(os.path.join(folder, b"." + wok_name + b".tarvel-journal")):
        raise Refused("a save was cut short (its journal is still there)")
    data = read_regular_file(wok_path)
    if data is None:
        raise Refused("the .wok file is missing, unreadable or no regular file")

    # 1. The eleven fields.
    f = Fields(data)
    work = WorkFile(f.string("tileset name"), f.int32("tileset columns"),
                    f.int32("tileset rows"), f.int32("cell width"), f.int32("cell height"),
                    f.int32("map columns"), f.int32("map rows"), f.string(".map name"),
                    f.string("wallpaper name"), f.int32("alpha"),
                    tuple(f.take(4, "key colour")[:3]))

    # 2. Control characters in the names.
    for field, name in (("tileset name", work.tileset_name), (".map name", work.map_name),
                        ("wallpaper name", work.wallpaper_name)):
        if has_control_character(name):
            raise Refused("the %s holds a control character" % field)

    # 3. The values.
    if work.cell_width < 1 or work.cell_height < 1:
        raise Refused("the cell size %d x %d is below 1" % (work.cell_width, work.cell_height))
    if min(work.tile_cols, work.tile_rows, work.map_cols, work.map_rows) < 0:
        raise Refused("a negative count of columns or rows")
    if work.tile_cols * work.tile_rows > 255:
        raise Refused("%d x %d tiles are more than 255" % (work.tile_cols, work.tile_rows))
    if max(work.map_cols * work.cell_width, work.map_rows * work.cell_height) > 0x7FFFFFFF:
        raise Refused("the picture would be wider or taller than 2147483647 pixels")
    if work.map_cols * work.map_rows >= 1 << 30:
        raise Refused("%d x %d cells are 2^30 or more" % (work.map_cols, work.map_rows))

    # 4. The .map file, by its stored name.
    parts = name_parts(work.map_name)
    if parts is None or work.map_name.endswith("/"):
        raise Refused("the .map name %r is empty, absolute, climbs out of the folder or ends "
                      "in /" % work.map_name)
    count = work.map_cols * work.map_rows
    data = read_regular_file(path_in(folder, parts), 4 * count)
    if data is None:
        raise Refused("the .map file %r is missing, unreadable or no regular file" % work.map_name)
    work.cells = read_words(data, count)

    # 5. The .tile file, by the .wok file's name with its last extension replaced.
    stem = wok_name[:wok_name.rfind(b".")] if b"." in wok_name else wok_name
    count = work.tile_cols * work.tile_rows
    data = read_regular_file(os.path.join(folder, stem + b".tile"), 4 * count)
    if data is None:
        raise Refused("the .tile file is missing, unreadable or no regular file")
    work.tiles = read_words(data, count)

    # 6. The images, each where its name can be used; a missing one is no error.
    def image(name):
        parts = name_parts(name)
        data = None if parts is None else read_regular_file(path_in(folder, parts))
        return None if data is None else decode_image(data)

    work.tileset = image(work.tileset_name)
    work.wallpaper = image(work.wallpaper_name)
    return work


# ---- Drawing -------------------------------------------------------------------------------

def rounded(n):
    """round(n / 255) for n from 0 to 65025."""
    return (2 * n + 255) // 510


def draw(work):
    """The map's picture: a list of (r, g, b) tuples, row by row."""
    width, height = work.map_cols * work.cell_width, work.map_rows * work.cell_height
    picture = [(255, 255, 255)] * (width * height)

    wallpaper, alpha = work.wallpaper, work.alpha & 0xFF
    if wallpaper is not None and alpha != 0:
        for y in range(min(height, wallpaper.height)):
            for x in range(min(width, wallpaper.width)):
                r, g, b, p = wallpaper.pixel(x, y)
                a = rounded(p * alpha)
                under = picture[y * width + x]
                picture[y * width + x] = tuple(rounded(c * a) + rounded(u * (255 - a))
                                               for c, u in zip((r, g, b), under))

    def tile_origin(number):
        """The top-left pixel of tile `number` in the tileset image; None when it draws nothing."""
        if work.tileset is None or number == 0 or number > work.tile_cols * work.tile_rows:
            return None
        x = (number - 1) // work.tile_rows * work.cell_width
        y = (number - 1) % work.tile_rows * work.cell_height
        if x + work.cell_width > work.tileset.width or y + work.cell_height > work.tileset.height:
            return None
        return x, y

    for column in range(work.map_cols):
        for row in range(work.map_rows):
            word = work.cells[column * work.map_rows + row]
            for number, keyed in ((word >> 24, False), (word >> 16 & 0xFF, True),
                                  (word & 0xFF, True)):
                origin = tile_origin(number)
                if origin is None:
                    continue
                for j in range(work.cell_height):
                    line = (row * work.cell_height + j) * width + column * work.cell_width
                    for i in range(work.cell_width):
                        colour = work.tileset.pixel(origin[0] + i, origin[1] + j)[:3]
                        if not (keyed and colour == work.key):
                            picture[line + i] = colour
    return picture


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: loader.py LEVEL.wok PICTURE.png")
    try:
        work = load(argv[1])
    except Refused as refusal:
        sys.exit("%s: refused: %s" % (argv[1], refusal))
    width, height = work.map_cols * work.cell_width, work.map_rows * work.cell_height
    if width == 0 or height == 0:
        sys.exit("%s: the map's picture has no pixels (%d x %d pixels)." % (argv[1], width, height))
    picture = bytes(c for pixel in draw(work) for c in pixel)
    Image.frombytes("RGB", (width, height), picture).save(argv[2])


if __name__ == "__main__":
    main(sys.argv)
