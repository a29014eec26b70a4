#!/usr/bin/env python3
"""Compares tarvel-tool import of Tiled maps with Tiled's tmxrasterizer drawing them.

The import draws a map much as tmxrasterizer does, but each different cell only once. The
maps: the largest of Tiled's own examples (sewers.tmx has the most cells, desert.tmx the
largest picture; from the Debian package tiled) and a generated 256 x 256 map of 16-pixel cells with 8 tile layers from 4 tilesets (flipped
tiles, a tileset with margin and spacing, sparse upper layers). Each program runs a few
times, timed as the render comparison times them; the script prints the median wall time and peak memory of
each and their ratios.

    bench/import-vs-tmxrasterizer.py [BUILD_DIR] [RUNS]
"""

import os
import runpy
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

EXAMPLES = "/usr/share/doc/tiled/examples"
SIZE, CELL, LAYERS = 256, 16, 8


def load_measure():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tmxrasterizer-compare.py")
    return runpy.run_path(path)["measure"]


def write_png(path, width, height, pixel):
    """An RGB PNG whose pixel(x, y) gives (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height,
                                                                  8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def tileset_pixel(seed, margin=0, spacing=0):
    """Tiles of one colour each with a dark corner; magenta dots for the keyed sets."""
    def pixel(x, y):
        tx, ty = (x - margin) // (CELL + spacing), (y - margin) // (CELL + spacing)
        u, v = (x - margin) % (CELL + spacing), (y - margin) % (CELL + spacing)
        if x < margin or y < margin or u >= CELL or v >= CELL:
            return (0, 0, 0)
        if seed and u % 5 == 2 and v % 5 == 2:
            return (255, 0, 255)
        base = ((tx * 53 + ty * 97 + seed * 31) % 200 + 30, (tx * 29 + seed * 71) % 200 + 30,
                (ty * 41 + seed * 13) % 200 + 30)
        return tuple(c // 3 for c in base) if u < 5 and v < 5 else base
    return pixel


def write_generated_map(folder):
    # Four tilesets of 8 x 4 tiles; the second with a margin of 1 and spacing of 2.
    for n in range(4):
        margin, spacing = (1, 2) if n == 1 else (0, 0)
        write_png(os.path.join(folder, "set%d.png" % n), 2 * margin + 8 * CELL + 7 * spacing,
                  2 * margin + 4 * CELL + 3 * spacing, tileset_pixel(n, margin, spacing))
    tilesets = "".join(
        ' <tileset firstgid="%d" name="set%d" tilewidth="%d" tileheight="%d"%s>\n'
        '  <image source="set%d.png"%s/>\n </tileset>\n'
        % (1 + 32 * n, n, CELL, CELL, ' margin="1" spacing="2"' if n == 1 else "", n,
           ' trans="ff00ff"' if n else "") for n in range(4))
    layers = ""
    for k in range(LAYERS):
        rows = []
        for y in range(SIZE):
            ids = []
            for x in range(SIZE):
                if k == 0:
                    gid = 1 + ((x // 16 + y // 16) % 6)
                elif (x * (k + 3) + y * (2 * k + 1)) % (7 + k) == 0:
                    gid = 1 + 32 * (k % 4) + (x // 32 + k) % 3
                    gid |= (0x80000000 if (x + y) % 2 else 0) | (0x20000000 if k % 3 == 0 else 0)
                else:
                    gid = 0
                ids.append(str(gid))
            rows.append(",".join(ids))
        layers += (' <layer name="Layer %d" width="%d" height="%d">\n'
                   '  <data encoding="csv">\n%s\n</data>\n </layer>\n'
                   % (k + 1, SIZE, SIZE, ",\n".join(rows)))
    with open(os.path.join(folder, "generated.tmx"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.8" '
                'orientation="orthogonal" renderorder="right-down" width="%d" height="%d" '
                'tilewidth="%d" tileheight="%d" infinite="0">\n%s%s</map>\n'
                % (SIZE, SIZE, CELL, CELL, tilesets, layers))
    return os.path.join(folder, "generated.tmx")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tool = os.path.abspath(os.path.join(build, "src/tools/tarvel-tool"))
    rasterizer = shutil.which("tmxrasterizer")
    if rasterizer is None or not os.path.isdir(EXAMPLES):
        sys.exit("tmxrasterizer and Tiled's examples are not installed (Debian package tiled)")
    measure = load_measure()
    with tempfile.TemporaryDirectory() as folder:
        maps = [(name, os.path.join(EXAMPLES, name)) for name in ("sewers.tmx", "desert.tmx")]
        for name, tmx in maps + [("generated 256 x 256", write_generated_map(folder))]:
            results = {}
            for program, command in (("tarvel-tool import", [tool, "import", tmx, "out.wok"]),
                                     ("tmxrasterizer", [rasterizer, tmx, "out.png"])):
                samples = [measure(command, folder) for _ in range(runs)]
                results[program] = (statistics.median(s[0] for s in samples),
                                    statistics.median(s[1] for s in samples))
            ours, theirs = results["tarvel-tool import"], results["tmxrasterizer"]
            print("%-20s import %7.3f s %7.1f MiB, tmxrasterizer %7.3f s %7.1f MiB, "
                  "time ratio %.2f, memory ratio %.2f"
                  % (name, ours[0], ours[1] / 1024, theirs[0], theirs[1] / 1024,
                     ours[0] / theirs[0], ours[1] / theirs[1]))


if __name__ == "__main__":
    main()
