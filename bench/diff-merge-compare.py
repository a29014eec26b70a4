#!/usr/bin/env python3
"""Measures tarvel-tool diff and merge on 4096 x 4096 maps against plainly moving their bytes.

Writes a base map of 4096 x 4096 cells (64 MiB of cell words; each layer holds one of six
numbers in each cell) and two edits of it, each with
1 % of the cells changed in strokes of up to 32 x 32 cells, one on the left half and one on
the right (so that they merge without conflicts, as most merges do). Then, in turns:

- diff base ours, against cat of the two .map files to /dev/null;
- merge base ours theirs -o out, against cat of the three .map files to /dev/null and one
  synced write of the result's size (dd conv=fsync).

Prints the median wall time and peak memory of each and the ratio of the medians. Aim: at
most 2 for both.

    bench/diff-merge-compare.py [BUILD_DIR] [RUNS]
"""

import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SIDE = 4096
CHANGED = 0.01


def marked(text):
    units = text.encode("utf-16-le")
    return b"\xff\xfe\xff" + bytes([len(text)]) + units


def write_trio(folder, title, cells):
    wok = (marked("tiles.png") + struct.pack("<6i", 15, 17, 16, 16, SIDE, SIDE) +
           marked(title + ".map") + marked("") + struct.pack("<iI", 128, 0x00FF00FF))
    for name, data in ((title + ".wok", wok), (title + ".map", cells),
                       (title + ".tile", bytes(4 * 15 * 17))):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def painted_base():
    """A map whose four layers each hold one of six numbers, scattered: the few different
    tiles of a painted map, without its large areas of one tile."""
    return os.urandom(4 * SIDE * SIDE).translate(bytes(1 + b % 6 for b in range(256)))


def edited(base, first_col, last_col, seed):
    """base with CHANGED of its cells changed in strokes between the columns given."""
    rng = random.Random(seed)
    cells = bytearray(base)
    changed, goal = 0, int(SIDE * SIDE * CHANGED)
    while changed < goal:
        width, height = rng.randint(1, 32), rng.randint(1, 32)
        x0 = rng.randint(first_col, last_col - width)
        y0 = rng.randint(0, SIDE - height)
        word = struct.pack("<I", rng.getrandbits(32))
        for x in range(x0, x0 + width):
            start = 4 * (x * SIDE + y0)
            cells[start:start + 4 * height] = word * height
        changed += width * height
    return bytes(cells)


def measure(command, cwd):
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    stderr = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    # diff exits 1 for maps that differ.
    if code not in (0, 1):
        sys.exit("%s failed: %s" % (" ".join(command), stderr.decode(errors="replace")))
    return wall, usage.ru_maxrss


def compare(title, tool, plain, cwd, runs):
    samples = {"tool": [], "plain": []}
    for _ in range(runs):
        samples["tool"].append(measure(tool, cwd))
        samples["plain"].append(measure(plain, cwd))
    medians = {k: (statistics.median(w for w, _ in v), statistics.median(m for _, m in v))
               for k, v in samples.items()}
    (tool_time, tool_mem), (plain_time, plain_mem) = medians["tool"], medians["plain"]
    print("%-6s tool %8.1f ms %7.0f MiB   plain %8.1f ms %7.0f MiB   ratio %5.2f"
          % (title, tool_time * 1000, tool_mem / 1024, plain_time * 1000, plain_mem / 1024,
             tool_time / plain_time))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    tool = os.path.abspath(os.path.join(build, "src/tools/tarvel-tool"))
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR", "/var/tmp")) as folder:
        # Written by a child of its own, so that the maps' bytes never count in the peak
        # memory of the programs measured, which inherit this process's at their start.
        pid = os.fork()
        if pid == 0:
            base = painted_base()
            write_trio(folder, "base", base)
            write_trio(folder, "ours", edited(base, 0, SIDE // 2, 1))
            write_trio(folder, "theirs", edited(base, SIDE // 2, SIDE, 2))
            os._exit(0)
        os.waitpid(pid, 0)
        # The files are read from the page cache in every run, as after a checkout.
        subprocess.run(["cat", "base.map", "ours.map", "theirs.map"], cwd=folder,
                       stdout=subprocess.DEVNULL, check=True)
        compare("diff", [tool, "diff", "base.wok", "ours.wok"],
                ["cat", "base.map", "ours.map"], folder, runs)
        synced_write = "dd if=/dev/zero of=plain.out bs=4M count=%d conv=fsync status=none" % (
            4 * SIDE * SIDE // (4 << 20))
        compare("merge", [tool, "merge", "base.wok", "ours.wok", "theirs.wok", "-o", "out.wok"],
                ["sh", "-c", "cat base.map ours.map theirs.map >/dev/null && " + synced_write],
                folder, runs)


if __name__ == "__main__":
    main()
