#!/usr/bin/env python3
"""Draws the meadow example: its tileset meadow-tiles.png and the work file meadow.wok with
meadow.map and meadow.tile, all from this script alone (Python's standard library).

    examples/make-meadow.py [FOLDER]    (default: the folder of this script)

The tileset is 4 x 4 tiles of 16 x 16 pixels, numbered down each column:

    1 grass       5 sand         9 flowers (Tile2)    13 tree (object)
    2 grass, dark 6 stone steps  10 tall grass (Tile2) 14 bush (object)
    3 dirt path   7 bridge       11 lily pad (Tile2)   15 rock (object)
    4 water       8 deep water   12 pebbles (Tile2)    16 mushrooms (object)

Magenta (255, 0, 255) is the key colour of the Tile2 and object tiles.
"""

import os
import random
import struct
import sys
import zlib

CELL = 16
TILE_COLS, TILE_ROWS = 4, 4
MAP_COLS, MAP_ROWS = 20, 14
KEY = (255, 0, 255)

# Attribute numbers the editor names.
WALKABLE, GREEN_GRASS, MUSHROOM, WATER, STAIRS, GROWN_TREE, IMPASSABLE = 0, 1, 4, 51, 63, 64, 255

GRASS, GRASS_DARK, PATH, POND = 1, 2, 3, 4
SAND, STEPS, BRIDGE, DEEP = 5, 6, 7, 8
FLOWERS, TALL_GRASS, LILY, PEBBLES = 9, 10, 11, 12
TREE, BUSH, ROCK, MUSHROOMS = 13, 14, 15, 16


def tile_pixels(number, rng):
    """The 16 x 16 pixels of one tile, as rows of (r, g, b)."""
    px = [[KEY] * CELL for _ in range(CELL)]

    def fill(base, spread):
        for y in range(CELL):
            for x in range(CELL):
                d = rng.randint(-spread, spread)
                px[y][x] = tuple(max(0, min(255, c + d)) for c in base)

    def disc(cx, cy, r, colour, shade=None):
        for y in range(CELL):
            for x in range(CELL):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                if dx * dx + dy * dy <= r * r:
                    lit = shade is not None and dx + dy > r * 0.6
                    px[y][x] = shade if lit else colour

    if number in (GRASS, GRASS_DARK):
        fill((84, 160, 62) if number == GRASS else (62, 128, 48), 12)
        for _ in range(10):
            x, y = rng.randrange(CELL), rng.randrange(1, CELL)
            px[y][x] = px[y - 1][x] = (120, 190, 80)
    elif number == PATH:
        fill((168, 130, 84), 14)
        for _ in range(6):
            px[rng.randrange(CELL)][rng.randrange(CELL)] = (120, 92, 60)
    elif number in (POND, DEEP):
        fill((58, 120, 200) if number == POND else (36, 80, 160), 6)
        for y in range(2, CELL, 5):
            for x in range(rng.randrange(4), CELL, 7):
                px[y][x] = px[y][min(CELL - 1, x + 1)] = (150, 200, 240)
    elif number == SAND:
        fill((222, 204, 150), 10)
    elif number == STEPS:
        for y in range(CELL):
            for x in range(CELL):
                edge = y % 4 == 3
                px[y][x] = (96, 96, 104) if edge else (150, 150, 160)
    elif number == BRIDGE:
        for y in range(CELL):
            for x in range(CELL):
                seam = x % 4 == 0
                px[y][x] = (100, 66, 36) if seam else (150, 104, 58)
        for x in range(CELL):
            px[0][x] = px[CELL - 1][x] = (80, 50, 26)
    elif number == FLOWERS:
        for cx, cy, colour in ((4, 4, (230, 60, 70)), (11, 6, (250, 220, 60)),
                               (6, 12, (240, 240, 250)), (13, 13, (230, 60, 70))):
            for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
                px[cy + dy][cx + dx] = colour
            px[cy][cx] = (250, 200, 40)
    elif number == TALL_GRASS:
        for x in range(1, CELL, 3):
            top = rng.randrange(3, 9)
            for y in range(top, CELL):
                px[y][x] = (50, 120 + (y - top) * 4, 40)
    elif number == LILY:
        disc(8, 8, 5.5, (60, 150, 60), (90, 180, 80))
        px[8][8] = px[7][9] = px[6][10] = KEY  # the notch
        px[5][5] = (240, 150, 200)
    elif number == PEBBLES:
        for cx, cy in ((4, 5), (11, 4), (8, 11), (13, 12)):
            disc(cx, cy, 1.8, (130, 126, 120), (170, 166, 160))
    elif number == TREE:
        for y in range(10, CELL):
            for x in range(7, 10):
                px[y][x] = (110, 70, 40)
        disc(8, 7, 6.5, (34, 100, 40), (60, 140, 60))
    elif number == BUSH:
        disc(5, 10, 4.5, (40, 120, 50), (70, 160, 70))
        disc(11, 10, 4.5, (40, 120, 50), (70, 160, 70))
        px[9][6] = px[11][12] = (220, 40, 60)  # berries
    elif number == ROCK:
        disc(8, 10, 6, (120, 118, 112), (168, 164, 156))
        for y in range(CELL):
            for x in range(CELL):
                if y < 5:
                    px[y][x] = KEY
    elif number == MUSHROOMS:
        for cx, cy, r in ((5, 9, 3.5), (11, 11, 3)):
            disc(cx, cy, r, (200, 40, 40))
            for y in range(int(cy) + 1, CELL):  # only the top half of the cap
                for x in range(CELL):
                    if px[y][x] == (200, 40, 40):
                        px[y][x] = KEY
            for y in range(int(cy) + 1, int(cy) + 4):
                px[y][int(cx)] = px[y][int(cx) - 1] = (240, 230, 210)
            px[int(cy) - 1][int(cx)] = (250, 250, 250)
    return px


def png(width, height, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def tileset(rng):
    rows = [[None] * (TILE_COLS * CELL) for _ in range(TILE_ROWS * CELL)]
    for index in range(TILE_COLS * TILE_ROWS):
        col, row = index // TILE_ROWS, index % TILE_ROWS  # column-major
        pixels = tile_pixels(index + 1, rng)
        for y in range(CELL):
            for x in range(CELL):
                rows[row * CELL + y][col * CELL + x] = pixels[y][x]
    return png(TILE_COLS * CELL, TILE_ROWS * CELL, rows)


def word(tile1=0, tile2=0, attr=0, obj=0):
    return tile1 << 24 | tile2 << 16 | attr << 8 | obj


def meadow(rng):
    """The cells, column-major: a river with a bridge, a path, a pond, trees and flowers."""
    cells = [[0] * MAP_ROWS for _ in range(MAP_COLS)]
    for x in range(MAP_COLS):
        for y in range(MAP_ROWS):
            cells[x][y] = word(GRASS if rng.random() < 0.75 else GRASS_DARK, attr=GREEN_GRASS)
    river = {y: 13 + (1 if 4 <= y < 9 else 0) for y in range(MAP_ROWS)}
    for y, x in river.items():
        for dx in (0, 1):
            deep = dx == 0 and 5 <= y < 9
            cells[x + dx][y] = word(DEEP if deep else POND, attr=WATER)
        cells[x - 1][y] = word(SAND, attr=WALKABLE)
        cells[x + 2][y] = word(SAND, attr=WALKABLE)
    for x in range(MAP_COLS):  # the path, over the river on a bridge
        y = 7
        if x in (river[y], river[y] + 1):
            cells[x][y] = word(BRIDGE, attr=WALKABLE)
        else:
            cells[x][y] = word(PATH, attr=WALKABLE)
    for y in (8, 9, 10):  # steps down to the pond
        cells[4][y] = word(STEPS, attr=STAIRS)
    for x in range(2, 7):  # the pond
        for y in range(11, 14):
            cells[x][y] = word(POND, LILY if (x + y) % 3 == 0 else 0, WATER)
    for x in range(MAP_COLS):  # trees along the top, a few gaps
        if x not in (5, 6, river[0], river[0] + 1, river[0] - 1, river[0] + 2):
            cells[x][0] = word(GRASS_DARK, attr=GROWN_TREE, obj=TREE)
    for x, y, obj, attr in ((2, 3, BUSH, IMPASSABLE), (9, 2, ROCK, IMPASSABLE),
                            (17, 4, ROCK, IMPASSABLE), (10, 11, BUSH, IMPASSABLE),
                            (8, 4, MUSHROOMS, MUSHROOM), (18, 10, MUSHROOMS, MUSHROOM),
                            (17, 12, TREE, GROWN_TREE), (19, 12, TREE, GROWN_TREE)):
        cells[x][y] = cells[x][y] & 0xFFFF0000 | attr << 8 | obj
    for x in range(MAP_COLS):
        for y in range(MAP_ROWS):
            w = cells[x][y]
            if w >> 24 in (GRASS, GRASS_DARK) and w & 0xFFFF == GREEN_GRASS << 8:
                roll = rng.random()
                if roll < 0.12:
                    cells[x][y] = w | FLOWERS << 16
                elif roll < 0.2:
                    cells[x][y] = w | TALL_GRASS << 16
            elif w >> 24 == PATH and rng.random() < 0.3:
                cells[x][y] = w | PEBBLES << 16
    return [cells[x][y] for x in range(MAP_COLS) for y in range(MAP_ROWS)]


def tile_table():
    """Each tile's template: the tile in its own layer and its attribute."""
    attrs = {GRASS: GREEN_GRASS, GRASS_DARK: GREEN_GRASS, POND: WATER, DEEP: WATER,
             STEPS: STAIRS, TREE: GROWN_TREE, BUSH: IMPASSABLE, ROCK: IMPASSABLE,
             MUSHROOMS: MUSHROOM, LILY: WATER}
    table = []
    for number in range(1, TILE_COLS * TILE_ROWS + 1):
        attr = attrs.get(number, WALKABLE)
        if number <= 8:
            table.append(word(tile1=number, attr=attr))
        elif number <= 12:
            table.append(word(tile2=number, attr=attr))
        else:
            table.append(word(attr=attr, obj=number))
    return table


def marked_string(text):
    units = text.encode("utf-16-le")
    return b"\xff\xfe\xff" + bytes([len(units) // 2]) + units


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(2008)
    files = {
        "meadow-tiles.png": tileset(rng),
        "meadow.wok": (marked_string("meadow-tiles.png") +
                       struct.pack("<6i", TILE_COLS, TILE_ROWS, CELL, CELL, MAP_COLS, MAP_ROWS) +
                       marked_string("meadow.map") + marked_string("") +
                       struct.pack("<iI", 128, KEY[0] | KEY[1] << 8 | KEY[2] << 16)),
        "meadow.map": struct.pack("<%dI" % (MAP_COLS * MAP_ROWS), *meadow(rng)),
        "meadow.tile": struct.pack("<%dI" % (TILE_COLS * TILE_ROWS), *tile_table()),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
