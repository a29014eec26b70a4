#!/usr/bin/env python3
"""Checks the independent loader against the conformance work files:

    run.py CASE-FOLDER

Each CASE.wok with a CASE.png must be drawn pixel for pixel as that picture (within 2 levels a
channel where one of its images is a JPEG, whose decoders differ in their last bits), and each
refused-*.wok must be refused. What the case files cannot show (a FIFO in the place of a file,
a journal, a renamed .wok) is checked on copies of the `layers` case in a scratch folder."""
import glob
import os
import shutil
import signal
import sys
import tempfile
import traceback

from PIL import Image

sys.dont_write_bytecode = True  # no cache beside the sources
import loader  # noqa: E402

JPEG_TOLERANCE = 2
SECONDS_A_CASE = 20  # a loader that waits on a FIFO fails here, rather than hang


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


def layers_copy(folder, scratch, name, wok_name="layers.wok", left_out=""):
    """A copy of the layers case, its .wok (and so its .tile) named `wok_name`, in a folder of
    its own, without the file `left_out`; returns the copy's .wok."""
    copy = os.path.join(scratch, name)
    os.mkdir(copy)
    tile_name = wok_name[:wok_name.rfind(".")] + ".tile"
    for source, name in (("layers.wok", wok_name), ("layers.map", "layers.map"),
                         ("layers.tile", tile_name), ("tiles.png", "tiles.png")):
        if name != left_out:
            shutil.copy(os.path.join(folder, source), os.path.join(copy, name))
    return os.path.join(copy, wok_name)


def check_without_tileset(wok):
    """Fails unless the map opens and is drawn without a tileset: the layers map all white."""
    work = loader.load(wok)
    if work.tileset is not None:
        raise Failure("took a file that is no regular file for its tileset")
    if any(pixel != (255, 255, 255) for pixel in loader.draw(work)):
        raise Failure("drew tiles without a tileset")
    return "drawn without its tileset"


def scratch_cases(folder, scratch, report):
    """What the case files cannot show, shown on copies of the layers case: a FIFO, a folder or
    a device in the place of the .map, the .tile (refused, without waiting on a FIFO) or the
    tileset (drawn without it); a journal left by a save cut short (refused); a renamed .wok,
    which finds its .map by the stored name but its .tile by its own name."""
    for replaced in ("layers.map", "layers.tile", "tiles.png"):
        for kind, make in (("fifo", os.mkfifo), ("folder", os.mkdir),
                           ("device", lambda path: os.symlink(os.devnull, path))):
            name = "%s-%s" % (replaced, kind)
            wok = layers_copy(folder, scratch, name, left_out=replaced)
            make(os.path.join(os.path.dirname(wok), replaced))
            report(name, check_without_tileset if replaced == "tiles.png" else check_refused, wok)

    wok = layers_copy(folder, scratch, "journal")
    open(os.path.join(os.path.dirname(wok), ".layers.wok.tarvel-journal"), "wb").close()
    report("journal", check_refused, wok)

    picture = os.path.join(folder, "layers.png")
    wok = layers_copy(folder, scratch, "renamed", wok_name="level.v2.wok")
    report("renamed", check_picture, wok, picture)
    # Beside a .tile of the .map's name, not of its own.
    wok = layers_copy(folder, scratch, "renamed-without-tile", wok_name="level.v2.wok",
                      left_out="level.v2.tile")
    shutil.copy(os.path.join(folder, "layers.tile"), os.path.dirname(wok))
    report("renamed-without-tile", check_refused, wok)


def no_picture():
    raise Failure("has no picture and is not named refused-*")


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: run.py CASE-FOLDER")
    folder = argv[1]
    passed, failed = 0, 0

    def waited(signum, frame):
        raise Failure("still at it after %d s" % SECONDS_A_CASE)
    signal.signal(signal.SIGALRM, waited)

    def report(name, check, *args):
        nonlocal passed, failed
        signal.alarm(SECONDS_A_CASE)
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
        finally:
            signal.alarm(0)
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
        scratch_cases(folder, scratch, report)

    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
