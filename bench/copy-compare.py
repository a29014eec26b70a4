#!/usr/bin/env python3
"""Compares the tool's commands that carry a map from file to file with plain file tools.

- tarvel-tool copy of a 256 x 256 map of 32 pixel cells with an 8192 x 8192 wallpaper
  into a fresh folder (the trio written and synced, the tileset and wallpaper copied along)
  against cp of the same five files and sync of the copies;
- tarvel-tool info of a 512 x 512 map and of a 4096 x 4096 map against cat of its trio.

The maps come from render_bench --write-map. Each pair runs in turns; the medians of the
wall time and peak memory and their ratios are printed.

    bench/copy-compare.py [BUILD_DIR] [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def peak_and_wall(command, cwd):
    """Wall time in seconds and peak resident memory in KiB of one run."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.monotonic()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command, cwd=cwd,
                       stdout=subprocess.DEVNULL, check=True)
        wall = time.monotonic() - start
        return wall, int(peak.read().split()[-1])


def compare(what, ours, theirs, cwd, runs, before=None):
    samples = ([], [])
    for _ in range(runs):
        for i, command in enumerate((ours, theirs)):
            if before:
                before()
            samples[i].append(peak_and_wall(command, cwd))
    (t1, m1), (t2, m2) = [(statistics.median(s[0] for s in c), statistics.median(s[1] for s in c))
                          for c in samples]
    print("%-44s %8.3f s %8.3f s  ratio %5.2f   %7.1f MiB %7.1f MiB"
          % (what, t1, t2, t1 / t2, m1 / 1024, m2 / 1024), flush=True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tool = os.path.abspath(os.path.join(build, "src/tools/tarvel-tool"))
    bench = os.path.abspath(os.path.join(build, "bench/render_bench"))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print("cores: %d, load average: %.1f %.1f %.1f" % ((os.cpu_count(),) + os.getloadavg()))
    print("%-44s %10s %10s %11s %11s %11s" % ("", "tarvel", "plain", "", "tarvel", "plain"))
    with tempfile.TemporaryDirectory() as folder:
        papered = os.path.join(folder, "papered")
        os.mkdir(papered)
        subprocess.run([bench, "--write-map", papered, "256", "32", "1"], check=True, env=env)
        files = ["bench.wok", "bench.map", "bench.tile", "bench-tiles.png", "bench-wallpaper.png"]
        out = os.path.join(folder, "out")

        def fresh():
            shutil.rmtree(out, ignore_errors=True)
            os.mkdir(out)

        compare("copy, 8192 x 8192 wallpaper / cp + sync", [tool, "copy", "bench.wok", out + "/a.wok"],
                ["sh", "-c", 'cp "$@" %s/ && cd %s && sync %s' % (out, out, " ".join(files)), "sh"]
                + files, papered, runs, fresh)
        large = os.path.join(folder, "large")
        os.mkdir(large)
        subprocess.run([bench, "--write-map", large, "512", "16", "0"], check=True, env=env)
        compare("info, 512 x 512 / cat of the trio", [tool, "info", "bench.wok"],
                ["cat", "bench.wok", "bench.map", "bench.tile"], large, runs)
        huge = os.path.join(folder, "huge")
        os.mkdir(huge)
        subprocess.run([bench, "--write-map", huge, "4096", "4", "0"], check=True, env=env)
        compare("info, 4096 x 4096 / cat of the trio", [tool, "info", "bench.wok"],
                ["cat", "bench.wok", "bench.map", "bench.tile"], huge, runs * 4)


if __name__ == "__main__":
    main()
