#!/usr/bin/env python3
"""Draws the lake example of the terrain rules: its tileset lake-tiles.png, the rules file
lake-tiles.terrain.json beside it, and the work file lake.wok with lake.map and lake.tile,
all from this script alone (Python's standard library).

    examples/make-lake.py [FOLDER]    (default: the folder of this script)

The map's attributes are painted: grass (1) around a lake of water (51) and a walled yard
(255). Its tiles are what the rules choose from those attributes, worked out here on their
own, so that `tarvel-tool autotile` can be checked against them: the map re-tiled by the
tool must give these very bytes.

The tileset is 8 x 9 tiles of 16 x 16 pixels, numbered down each column:

    1-3    grass, three variants (weights 6, 2, 1)
    4-50   the water blob set, one tile for each of the 47 cases in the order of their
           case bits (N 1, NE 2, E 4, SE 8, S 16, SW 32, W 64, NW 128): tile 4 is "none",
           tile 50 the open water with all eight neighbours
    51-66  the wall edge set, one tile for each of the 16 cases (N 1, E 2, S 4, W 8):
           tile 51 a lone pillar, tile 66 wall on all four sides
    67     flowers (Tile2)
    68     reeds (Tile2)
    69-72  empty

Magenta (255, 0, 255) is the key colour of the Tile2 tiles.
"""

import importlib.util
import json
import os
import struct
import sys

# The PNG and .wok string writers are the meadow example's.
_spec = importlib.util.spec_from_file_location(
    "make_meadow", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-meadow.py"))
_meadow = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_meadow)
png, marked_string = _meadow.png, _meadow.marked_string

CELL = 16
TILE_COLS, TILE_ROWS = 8, 9
MAP_COLS, MAP_ROWS = 24, 16
KEY = (255, 0, 255)
GRASS_ATTR, WATER_ATTR, WALL_ATTR = 1, 51, 255

GRASS = (1, 2, 3)
WATER_FIRST, WALL_FIRST, FLOWERS, REEDS = 4, 51, 67, 68

N, NE, E, SE, S, SW, W, NW = 1, 2, 4, 8, 16, 32, 64, 128
BLOB_DIRECTIONS = [("N", N, 0, -1), ("NE", NE, 1, -1), ("E", E, 1, 0), ("SE", SE, 1, 1),
                   ("S", S, 0, 1), ("SW", SW, -1, 1), ("W", W, -1, 0), ("NW", NW, -1, -1)]
EDGE_DIRECTIONS = [("N", 1, 0, -1), ("E", 2, 1, 0), ("S", 4, 0, 1), ("W", 8, -1, 0)]


def blob_case(bits):
    for corner, edges in ((NE, N | E), (SE, S | E), (SW, S | W), (NW, N | W)):
        if bits & edges != edges:
            bits &= ~corner
    return bits


BLOB_CASES = sorted({blob_case(b) for b in range(256)})
assert len(BLOB_CASES) == 47


def case_name(bits, directions):
    names = [name for name, bit, _, _ in directions if bits & bit]
    return " ".join(names) if names else "none"


def rules():
    """The rules file's object, its keys in the documented order."""
    water_cases = {case_name(bits, BLOB_DIRECTIONS): [WATER_FIRST + i]
                   for i, bits in enumerate(BLOB_CASES)}
    wall_cases = {case_name(bits, EDGE_DIRECTIONS): [WALL_FIRST + bits] for bits in range(16)}
    return {
        "format": "tarvel terrain rules",
        "version": 1,
        "tileset": {"cols": TILE_COLS, "rows": TILE_ROWS},
        "rules": [
            {"name": "grass", "kind": "pattern", "layer": "tile1", "pattern": ["1"],
             "tiles": [{"tile": GRASS[0], "weight": 6}, {"tile": GRASS[1], "weight": 2},
                       {"tile": GRASS[2], "weight": 1}]},
            {"name": "bare grass", "kind": "pattern", "layer": "tile2", "pattern": ["1"],
             "tiles": [0]},
            {"name": "flowers", "kind": "pattern", "layer": "tile2", "pattern": ["1"],
             "tiles": [FLOWERS], "chance": 0.08},
            {"name": "reeds above the water", "kind": "pattern", "layer": "tile2",
             "pattern": ["*", "1", "51"], "tiles": [REEDS], "chance": 0.6},
            {"name": "water", "kind": "blob", "attribute": WATER_ATTR, "layer": "tile1",
             "outside": "same", "cases": water_cases},
            {"name": "wall", "kind": "edge", "attribute": WALL_ATTR, "layer": "tile1",
             "outside": 0, "cases": wall_cases},
        ],
    }


# The variants' and chances' hash, as the rules file's documentation gives it.
MASK = (1 << 64) - 1


def cell_hash(col, row, order, salt):
    x = (col << 32 | row) ^ ((order * 2 + salt) * 0x9E3779B97F4A7C15 & MASK)
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & MASK
    return x ^ (x >> 31)


def retile(attrs, rule_list):
    """The tiles the rules give each cell: {(col, row): [tile1, tile2]}, None where unwritten."""
    def attr(col, row, outside, centre):
        if 0 <= col < MAP_COLS and 0 <= row < MAP_ROWS:
            return attrs[col][row]
        return centre if outside == "same" else outside

    result = {}
    for col in range(MAP_COLS):
        for row in range(MAP_ROWS):
            centre = attrs[col][row]
            layers = [None, None]
            for order, rule in enumerate(rule_list):
                outside = rule.get("outside", "same")
                if rule["kind"] == "pattern":
                    grid = [line.split() for line in rule["pattern"]]
                    ok = True
                    for y, line in enumerate(grid):
                        for x, token in enumerate(line):
                            if token == "*":
                                continue
                            value = attr(col + x - len(line) // 2, row + y - len(grid) // 2,
                                         outside, centre)
                            want = int(token.lstrip("!"))
                            if (value == want) == token.startswith("!"):
                                ok = False
                    tiles = rule["tiles"] if ok else None
                else:
                    if centre != rule["attribute"]:
                        continue
                    directions = EDGE_DIRECTIONS if rule["kind"] == "edge" else BLOB_DIRECTIONS
                    bits = sum(bit for _, bit, dx, dy in directions
                               if attr(col + dx, row + dy, outside, centre) == rule["attribute"])
                    if rule["kind"] == "blob":
                        bits = blob_case(bits)
                    tiles = rule["cases"].get(case_name(bits, directions))
                if not tiles:
                    continue
                chance = rule.get("chance", 1)
                if chance < 1 and (cell_hash(col, row, order, 0) >> 11) * 2.0 ** -53 >= chance:
                    continue
                choices = [(t, 1) if isinstance(t, int) else (t["tile"], t["weight"])
                           for t in tiles]
                tile = choices[0][0]
                if len(choices) > 1:
                    pick = cell_hash(col, row, order, 1) % sum(w for _, w in choices)
                    for tile, weight in choices:
                        if pick < weight:
                            break
                        pick -= weight
                layers[0 if rule["layer"] == "tile1" else 1] = tile
                if rule.get("stop"):
                    break
            result[(col, row)] = layers
    return result


def attributes():
    """Grass, a lake with a bay and an island, and a walled yard with a gate."""
    attrs = [[GRASS_ATTR] * MAP_ROWS for _ in range(MAP_COLS)]
    for col in range(MAP_COLS):
        for row in range(MAP_ROWS):
            dx, dy = (col - 7.5) / 6.0, (row - 8) / 5.5
            if dx * dx + dy * dy <= 1 and not (col == 7 and row == 8):
                attrs[col][row] = WATER_ATTR
    for col, row in ((2, 3), (3, 3), (2, 2), (13, 12), (14, 12), (0, 8), (0, 9)):
        attrs[col][row] = WATER_ATTR
    for col in range(15, 23):
        for row in (2, 9):
            attrs[col][row] = WALL_ATTR
    for row in range(2, 10):
        attrs[15][row] = attrs[22][row] = WALL_ATTR
    attrs[18][9] = attrs[19][9] = GRASS_ATTR  # the gate
    attrs[18][5] = WALL_ATTR  # a lone pillar
    return attrs


def tile_pixels(number):
    px = [[KEY] * CELL for _ in range(CELL)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(CELL, y1)):
            for x in range(max(0, x0), min(CELL, x1)):
                px[y][x] = colour

    def speckle(base, seed):
        for y in range(CELL):
            for x in range(CELL):
                d = ((x * 7 + y * 13 + seed * 31) * 2654435761 >> 7) % 19 - 9
                px[y][x] = tuple(max(0, min(255, c + d)) for c in base)

    if number in GRASS:
        speckle(((84, 160, 62), (70, 146, 52), (96, 170, 70))[number - 1], number)
        for i in range(number * 3):
            x, y = (i * 5 + number) % CELL, (i * 7 + 3) % (CELL - 1) + 1
            px[y][x] = px[y - 1][x] = (130, 196, 90)
    elif WATER_FIRST <= number < WATER_FIRST + 47:
        bits = BLOB_CASES[number - WATER_FIRST]
        speckle((58, 120, 200), 4)
        for y in range(3, CELL, 5):
            for x in range((y * 3) % 7, CELL, 8):
                px[y][x] = px[y][min(CELL - 1, x + 1)] = (150, 200, 240)
        sand, foam, band = (222, 204, 150), (200, 230, 250), 4
        for bit, box in ((N, (0, 0, CELL, band)), (S, (0, CELL - band, CELL, CELL)),
                         (W, (0, 0, band, CELL)), (E, (CELL - band, 0, CELL, CELL))):
            if not bits & bit:
                rect(*box, sand)
        for corner, (x0, y0) in ((NE, (CELL - band, 0)), (SE, (CELL - band, CELL - band)),
                                 (SW, (0, CELL - band)), (NW, (0, 0))):
            edges = {NE: N | E, SE: S | E, SW: S | W, NW: N | W}[corner]
            if bits & edges == edges and not bits & corner:
                rect(x0, y0, x0 + band, y0 + band, sand)
        for y in range(CELL):  # foam where sand meets water
            for x in range(CELL):
                if px[y][x] != sand:
                    near = any(0 <= x + dx < CELL and 0 <= y + dy < CELL and
                               px[y + dy][x + dx] == sand
                               for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                    if near:
                        px[y][x] = foam
    elif WALL_FIRST <= number < WALL_FIRST + 16:
        bits = number - WALL_FIRST
        for y in range(CELL):
            for x in range(CELL):
                mortar = y % 5 == 4 or (x + (y // 5) * 4) % 8 == 7
                px[y][x] = (96, 92, 100) if mortar else (150, 146, 156)
        dark, light = (52, 48, 58), (196, 192, 204)
        if not bits & 1:
            rect(0, 0, CELL, 2, light)
        if not bits & 4:
            rect(0, CELL - 3, CELL, CELL, dark)
        if not bits & 8:
            rect(0, 0, 2, CELL, light)
        if not bits & 2:
            rect(CELL - 2, 0, CELL, CELL, dark)
    elif number == FLOWERS:
        for cx, cy, colour in ((4, 4, (230, 60, 70)), (11, 6, (250, 220, 60)),
                               (6, 12, (240, 240, 250)), (13, 13, (230, 60, 70))):
            for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
                px[cy + dy][cx + dx] = colour
            px[cy][cx] = (250, 200, 40)
    elif number == REEDS:
        for x in range(1, CELL, 3):
            top = 2 + (x * 5) % 6
            for y in range(top, CELL):
                px[y][x] = (70, 110 + (y - top) * 5, 40)
            px[top][x] = (120, 80, 40)
    return px


def tileset():
    rows = [[KEY] * (TILE_COLS * CELL) for _ in range(TILE_ROWS * CELL)]
    for index in range(TILE_COLS * TILE_ROWS):
        col, row = index // TILE_ROWS, index % TILE_ROWS  # column-major
        pixels = tile_pixels(index + 1)
        for y in range(CELL):
            for x in range(CELL):
                rows[row * CELL + y][col * CELL + x] = pixels[y][x]
    return png(TILE_COLS * CELL, TILE_ROWS * CELL, rows)


def word(tile1=0, tile2=0, attr=0, obj=0):
    return tile1 << 24 | tile2 << 16 | attr << 8 | obj


def tile_table():
    """Each tile's template: grass and water tiles carry their attribute, the wall its own."""
    table = []
    for number in range(1, TILE_COLS * TILE_ROWS + 1):
        if number in GRASS:
            table.append(word(tile1=number, attr=GRASS_ATTR))
        elif WATER_FIRST <= number < WATER_FIRST + 47:
            table.append(word(tile1=number, attr=WATER_ATTR))
        elif WALL_FIRST <= number < WALL_FIRST + 16:
            table.append(word(tile1=number, attr=WALL_ATTR))
        elif number in (FLOWERS, REEDS):
            table.append(word(tile2=number, attr=GRASS_ATTR))
        else:
            table.append(0)
    return table


def to_json(value, indent=0):
    """JSON that diffs well: what fits on a line stays on one, the rest a member a line."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if not isinstance(value, (list, dict)) or len(flat) + indent <= 92 and indent > 0:
        return flat
    inner = " " * (indent + 2)
    if isinstance(value, list):
        items = [inner + to_json(item, indent + 2) for item in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [inner + json.dumps(key, ensure_ascii=False) + ": " + to_json(item, indent + 2)
             for key, item in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    rule_file = rules()
    attrs = attributes()
    tiles = retile(attrs, rule_file["rules"])
    cells = []
    for col in range(MAP_COLS):
        for row in range(MAP_ROWS):
            tile1, tile2 = (t or 0 for t in tiles[(col, row)])
            cells.append(word(tile1, tile2, attrs[col][row]))
    files = {
        "lake-tiles.png": tileset(),
        "lake-tiles.terrain.json": (to_json(rule_file) + "\n").encode("utf-8"),
        "lake.wok": (marked_string("lake-tiles.png") +
                     struct.pack("<6i", TILE_COLS, TILE_ROWS, CELL, CELL, MAP_COLS, MAP_ROWS) +
                     marked_string("lake.map") + marked_string("") +
                     struct.pack("<iI", 128, KEY[0] | KEY[1] << 8 | KEY[2] << 16)),
        "lake.map": struct.pack("<%dI" % len(cells), *cells),
        "lake.tile": struct.pack("<%dI" % (TILE_COLS * TILE_ROWS), *tile_table()),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
