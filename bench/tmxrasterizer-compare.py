#!/usr/bin/env python3
"""Compares tarvel-tool render with Tiled's tmxrasterizer on the same maps.

render_bench --write-map writes each map (256 x 256 and 512 x 512 cells of 16 and 32
pixels, each without and with a wallpaper of the picture's size at alpha 128); this script
writes the same map by hand as a TMX file (for measuring only: the wallpaper as an image
layer of that opacity, three tile layers, the tileset with the key colour as its
transparent colour), runs both programs in turns and prints the
median wall time and peak memory of each and their ratio, for PNG and, on the 256 x 256
maps, BMP. With a wallpaper it prints the render's peak memory above the decoded
wallpaper. Then the render alone: the 32768 x 32768 picture of a 512 x 512 map of 64
pixel cells, and the 8192 x 8192 one on 1, 2, 4, 8 and 16 cores and on all (taskset).

    bench/tmxrasterizer-compare.py [BUILD_DIR] [RUNS]
"""

import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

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
    wallpaper, pos = read_string(data, pos)
    alpha, key = struct.unpack_from("<iI", data, pos)
    words = struct.unpack("<%dI" % (cols * rows),
                          open(os.path.join(folder, map_file), "rb").read())
    return dict(tileset=tileset, tile_cols=tile_cols, tile_rows=tile_rows, cell_w=cell_w,
                cell_h=cell_h, cols=cols, rows=rows, key=key, words=words, wallpaper=wallpaper,
                alpha=alpha)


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
    if m["wallpaper"]:
        size = (m["cols"] * m["cell_w"], m["rows"] * m["cell_h"])
        tmx += ('  <imagelayer id="100" name="Wallpaper" opacity="%.4f">\n'
                '   <image source="%s" width="%d" height="%d"/>\n  </imagelayer>\n'
                % ((m["alpha"] & 0xFF) / 255, m["wallpaper"], size[0], size[1]))
    tmx += layer("Tile1", 24) + layer("Tile2", 16) + layer("Object", 0) + "</map>\n"
    open(os.path.join(folder, "bench.tmx"), "w").write(tmx)


def measure(command, cwd, prefix=()):
    """Wall time in seconds and peak resident memory in KiB of one run, timed to the
    microsecond (the wall clock of /usr/bin/time counts hundredths, too coarse for renders
    of a few dozen milliseconds)."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # What the run before wrote is put on disk first, so that its write-back does not
    # queue before this run's own writes (tmxrasterizer's output is written back when it
    # closes the file it truncated, while the render's commit waits for its own).
    os.sync()
    start = time.perf_counter()
    child = subprocess.Popen(list(prefix) + command, cwd=cwd, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command), stderr.decode(errors="replace")))
    return wall, usage.ru_maxrss


def medians(commands, cwd, runs):
    """The median time and memory of each command, run in turns."""
    samples = [[] for _ in commands]
    for _ in range(runs):
        for i, (command, prefix) in enumerate(commands):
            samples[i].append(measure(command, cwd, prefix))
    return [(statistics.median(s[0] for s in c), statistics.median(s[1] for s in c))
            for c in samples]


def write_map(bench, folder, side, cell, wallpaper):
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    subprocess.run([bench, "--write-map", folder, str(side), str(cell), "1" if wallpaper else "0"],
                   check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    tool = os.path.abspath(os.path.join(build, "src/tools/tarvel-tool"))
    bench = os.path.abspath(os.path.join(build, "bench/render_bench"))
    rasterizer = shutil.which("tmxrasterizer")
    if rasterizer is None:
        sys.exit("tmxrasterizer is not installed (Debian package tiled)")
    print("cores: %d, load average: %.1f %.1f %.1f" % ((os.cpu_count(),) + os.getloadavg()))
    print("%-24s %-4s %9s %9s %6s %9s %9s %11s"
          % ("map", "fmt", "tarvel s", "tiled s", "ratio", "tarvel MiB", "tiled MiB",
             "over paper"))
    with tempfile.TemporaryDirectory() as folder:
        for side, cell in ((256, 16), (256, 32), (512, 16), (512, 32)):
            for wallpaper in (False, True):
                write_map(bench, folder, side, cell, wallpaper)
                write_tmx(folder, read_work_file(folder))
                for fmt in ("png", "bmp") if side == 256 else ("png",):
                    ours, theirs = medians(
                        [([tool, "render", "bench.wok", "t." + fmt], ()),
                         ([rasterizer, "bench.tmx", "r." + fmt], ())], folder, runs)
                    paper = (side * cell) ** 2 * 4 / 1024 if wallpaper else 0
                    print("%-24s %-4s %9.3f %9.3f %6.2f %10.1f %9.1f %11s"
                          % ("%d x %d of %d px%s" % (side, side, cell,
                                                      " + paper" if wallpaper else ""),
                             fmt, ours[0], theirs[0], ours[0] / theirs[0], ours[1] / 1024,
                             theirs[1] / 1024,
                             "%.1f MiB" % ((ours[1] - paper) / 1024) if wallpaper else ""),
                          flush=True)
        write_map(bench, folder, 512, 64, False)
        (largest,) = medians([([tool, "render", "bench.wok", "t.png"], ())], folder, runs)
        print("32768 x 32768 picture to PNG: %.2f s, %.1f MiB" % (largest[0], largest[1] / 1024))
        write_map(bench, folder, 512, 16, False)
        counts = sorted({n for n in (1, 2, 4, 8, 16) if n < os.cpu_count()} | {os.cpu_count()})
        times = medians([([tool, "render", "bench.wok", "t.png"],
                          ("taskset", "-c", "0-%d" % (n - 1))) for n in counts], folder, runs)
        print("8192 x 8192 to PNG on n cores: " +
              ", ".join("%d: %.2f s (x%.1f)" % (n, t[0], times[0][0] / t[0])
                        for n, t in zip(counts, times)))


if __name__ == "__main__":
    main()
