#!/usr/bin/env python3
"""Compares tarvel-tool render with Tiled's tmxrasterizer on the same map.

render_bench --write-map writes the benchmark's 256 x 256 map; this script writes the same
map by hand as a TMX file (for measuring only: three tile layers, the tileset with the key
colour as its transparent colour), runs both programs a few times under /usr/bin/time -v
and prints the median wall time and the median peak memory of each and their ratios.

    bench/tmxrasterizer-compare.py [BUILD_DIR] [RUNS]
"""

import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

TILE_COLS, TILE_ROWS = 15, 17


def read_string(data, pos):
    """A .wok string: the Unicode marker, a length, then UTF-16 code units."""
    assert data[pos:pos + 3] == b"\xff\xfe\xff", "only marked strings are written"
    pos += 3
    length = data[pos]
    pos += 1
    if length == 0xFF:
        length = struct.unpack_from("<H", data, pos)[0]
        pos += 2
    return data[pos:pos + 2 * length].decode("utf-16-le"), pos + 2 * length


def read_work_file(folder):
    data = open(os.path.join(folder, "bench.wok"), "rb").read()
    tileset, pos = read_string(data, 0)
    tile_cols, tile_rows, cell_w, cell_h, cols, rows = struct.unpack_from("<6i", data, pos)
    pos += 24
    map_file, pos = read_string(data, pos)
    _wallpaper, pos = read_string(data, pos)
    _alpha, key = struct.unpack_from("<iI", data, pos)
    words = struct.unpack("<%dI" % (cols * rows),
                          open(os.path.join(folder, map_file), "rb").read())
    return dict(tileset=tileset, tile_cols=tile_cols, tile_rows=tile_rows, cell_w=cell_w,
                cell_h=cell_h, cols=cols, rows=rows, key=key, words=words)


def write_tmx(folder, m):
    """Tiled numbers tiles row by row, the work file column by column."""
    def gid(number):
        if number == 0:
            return 0
        index = number - 1
        col, row = index // m["tile_rows"], index % m["tile_rows"]
        return row * m["tile_cols"] + col + 1

    def layer(name, shift):
        lines = []
        for y in range(m["rows"]):
            lines.append(",".join(str(gid(m["words"][x * m["rows"] + y] >> shift & 0xFF))
                                  for x in range(m["cols"])))
        return ('  <layer id="%d" name="%s" width="%d" height="%d">\n'
                '   <data encoding="csv">\n%s\n</data>\n  </layer>\n'
                % (shift + 1, name, m["cols"], m["rows"], ",\n".join(lines)))

    key = m["key"]
    trans = "%02x%02x%02x" % (key & 0xFF, key >> 8 & 0xFF, key >> 16 & 0xFF)
    tmx = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<map version="1.10" orientation="orthogonal" renderorder="right-down" '
           'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0">\n'
           ' <tileset firstgid="1" name="bench" tilewidth="%d" tileheight="%d" '
           'tilecount="%d" columns="%d">\n'
           '  <image source="%s" trans="%s" width="%d" height="%d"/>\n'
           ' </tileset>\n'
           % (m["cols"], m["rows"], m["cell_w"], m["cell_h"], m["cell_w"], m["cell_h"],
              m["tile_cols"] * m["tile_rows"], m["tile_cols"], m["tileset"], trans,
              m["tile_cols"] * m["cell_w"], m["tile_rows"] * m["cell_h"]))
    tmx += layer("Tile1", 24) + layer("Tile2", 16) + layer("Object", 0) + "</map>\n"
    open(os.path.join(folder, "bench.tmx"), "w").write(tmx)


def measure(command, cwd):
    """Wall time in seconds and peak resident memory in KiB of one run."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=cwd, env=env,
                            capture_output=True, text=True, check=True)
    wall = rss = None
    for line in result.stderr.splitlines():
        line = line.strip()
        if line.startswith("Elapsed (wall clock) time"):
            parts = line.rsplit(" ", 1)[1].split(":")
            wall = sum(float(p) * 60 ** i for i, p in enumerate(reversed(parts)))
        elif line.startswith("Maximum resident set size"):
            rss = int(line.rsplit(" ", 1)[1])
    return wall, rss


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tool = os.path.abspath(os.path.join(build, "src/tools/tarvel-tool"))
    bench = os.path.abspath(os.path.join(build, "bench/render_bench"))
    rasterizer = shutil.which("tmxrasterizer")
    if rasterizer is None:
        sys.exit("tmxrasterizer is not installed (Debian package tiled)")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--write-map", folder], check=True,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        write_tmx(folder, read_work_file(folder))
        results = {}
        for name, command in (("tarvel-tool render", [tool, "render", "bench.wok", "t.png"]),
                              ("tmxrasterizer", [rasterizer, "bench.tmx", "r.png"])):
            samples = [measure(command, folder) for _ in range(runs)]
            results[name] = (statistics.median(s[0] for s in samples),
                             statistics.median(s[1] for s in samples))
            print("%-20s %7.3f s %8.1f MiB" % (name, results[name][0],
                                               results[name][1] / 1024))
        ours, theirs = results["tarvel-tool render"], results["tmxrasterizer"]
        print("time   tarvel-tool / tmxrasterizer: %.2f" % (ours[0] / theirs[0]))
        print("memory tarvel-tool / tmxrasterizer: %.2f" % (ours[1] / theirs[1]))


if __name__ == "__main__":
    main()
