#!/usr/bin/env python3
"""Checks the independent loader against the conformance work files:

    run.py CASE-FOLDER

Each CASE.wok with a CASE.png must be drawn pixel for pixel as that picture (within 2 levels a
channel where one of its images is a JPEG, whose decoders differ in their last bits), and each
refused-*.wok must be refused. A FIFO, a folder and a device in the place of a file, which a
source tree cannot keep, are made in a scratch folder from the `layers` case."""
import glob
import os
import shutil
import sys
import tempfile
import traceback

from PIL import Image

sys.dont_write_bytecode = True  # no cache beside the sources
import loader  # noqa: E402

JPEG_TOLERANCE = 2


class Failure(Exception):
    """The loader does not do what a case asks."""


def check_picture(wok, png):
    """Fails unless the loader draws `wok` as `png`."""
    work = loader.load(wok)
    tolerance = JPEG_TOLERANCE if any(
        image is not None and image.kind == "JPEG" for image in (work.tileset, work.wallpaper)) else 0
    with Image.open(png) as expected:
        size = expected.size
        wanted = list(expected.convert("RGB").getdata())
    drawn_size = (work.map_cols * work.cell_width, work.map_rows * work.cell_height)
    if drawn_size != size:
        raise Failure("drawn %d x %d, the picture is %d x %d" % (drawn_size + size))
    drawn = loader.draw(work)
    for i, (got, want) in enumerate(zip(drawn, wanted)):
        if max(abs(g - w) for g, w in zip(got, want)) > tolerance:
            raise Failure("pixel (%d, %d) is %s, the picture has %s"
                          % (i % size[0], i // size[0], got, want))
    return "drawn as the picture" + (" within %d levels" % tolerance if tolerance else "")


def check_refused(wok):
    """Fails unless the loader refuses `wok`."""
    try:
        loader.load(wok)
    except loader.Refused as refusal:
        return "refused: %s" % refusal
    raise Failure("opened, though it must be refused")


def scratch_cases(folder, scratch):
    """Copies of the layers case whose .map, .tile or tileset is a FIFO, a folder or a device
    instead: (the .wok, whether it must be refused) for each."""
    cases = []
    for replaced in ("layers.map", "layers.tile", "tiles.png"):
        for kind, make in (("fifo", os.mkfifo), ("folder", os.mkdir),
                           ("device", lambda path: os.symlink(os.devnull, path))):
            copy = os.path.join(scratch, "%s-%s" % (replaced, kind))
            os.mkdir(copy)
            for name in ("layers.wok", "layers.map", "layers.tile", "tiles.png"):
                if name != replaced:
                    shutil.copy(os.path.join(folder, name), copy)
            make(os.path.join(copy, replaced))
            cases.append((os.path.join(copy, "layers.wok"), replaced != "tiles.png"))
    return cases


def check_scratch(wok, refused):
    """Fails unless a work file with a non-regular .map or .tile is refused (without waiting
    on a FIFO), and one with a non-regular tileset is drawn without it."""
    if refused:
        return check_refused(wok)
    work = loader.load(wok)
    if work.tileset is not None:
        raise Failure("took a file that is no regular file for its tileset")
    if any(pixel != (255, 255, 255) for pixel in loader.draw(work)):
        raise Failure("drew tiles without a tileset")
    return "drawn without its tileset"


def no_picture():
    raise Failure("has no picture and is not named refused-*")


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: run.py CASE-FOLDER")
    folder = argv[1]
    passed, failed = 0, 0

    def report(name, check, *args):
        nonlocal passed, failed
        try:
            print("ok   %s: %s" % (name, check(*args)))
            passed += 1
            return
        except Failure as failure:
            problem = str(failure)
        except loader.Refused as refusal:
            problem = "refused: %s" % refusal
        except Exception:  # a fault of the loader: counted, and the other cases still run
            problem = traceback.format_exc()
        print("FAIL %s: %s" % (name, problem))
        failed += 1

    woks = sorted(glob.glob(os.path.join(folder, "*.wok")))
    if not woks:
        sys.exit("no work files in %s" % folder)
    for wok in woks:
        name = os.path.basename(wok)[:-len(".wok")]
        png = wok[:-len(".wok")] + ".png"
        if name.startswith("refused-"):
            report(name, check_refused, wok)
        elif os.path.exists(png):
            report(name, check_picture, wok, png)
        else:
            report(name, no_picture)

    with tempfile.TemporaryDirectory() as scratch:
        for wok, refused in scratch_cases(folder, scratch):
            report(os.path.basename(os.path.dirname(wok)), check_scratch, wok, refused)

    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
