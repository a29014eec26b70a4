// Exports each map of the table with tarvel-tool, as TMX and TMJ, as they are and with
// --alpha-tiles, and reads every export with loaders game developers use: tmx-parser,
// Excalibur's Tiled plugin in its strict mode and Phaser's Tiled JSON parser (under jsdom).
// Every tile layer's gids are checked against the work file itself, read here from the
// format's document; what libtiled must find is written beside each export for
// libtiledcheck.
//
//     node tests/loaders/loaders.mjs TARVEL_TOOL OUT_FOLDER
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const [tool, outFolder] = process.argv.slice(2).map((p) => path.resolve(p));
const require = createRequire(import.meta.url);

// The maps: every drawing rule the export must carry over, and the example.
const conformance = path.join(root, 'tests/conformance');
const maps = [
    ...['layers', 'past-the-grid', 'cut-off-tiles', 'part-cut-tiles', 'no-tileset-rows',
        'wallpaper-alpha', 'short-map', 'key-fourth-byte'].map((n) => path.join(conformance, `${n}.wok`)),
    path.join(root, 'examples/meadow.wok'),
];

// Phaser and Excalibur want a browser; jsdom stands in, with a 2D context that draws nothing
// for the canvas Phaser probes when it loads.
const { JSDOM } = require('jsdom');
const dom = new JSDOM('<!DOCTYPE html><body></body>');
dom.window.HTMLCanvasElement.prototype.getContext = function () {
    return new Proxy({ canvas: this, getImageData: () => ({ data: new Uint8ClampedArray(4) }) }, {
        get: (target, key) => (key in target ? target[key] : () => {}),
        set: () => true,
    });
};
for (const name of ['document', 'navigator', 'Element', 'HTMLElement', 'HTMLCanvasElement', 'Image', 'Node',
    'DOMParser', 'XMLSerializer'])
    globalThis[name] = dom.window[name];
globalThis.window = dom.window;
const tmxParser = require('tmx-parser');
const ParseJSONTiled = require('phaser/src/tilemaps/parsers/tiled/ParseJSONTiled.js');
const excalibur = await import('@excaliburjs/plugin-tiled');

let failures = 0;
function check(ok, what) {
    if (!ok) {
        failures += 1;
        console.error(`FAIL ${what}`);
    }
}

// The work file, read as docs/work-file-format.md describes it.
function readWorkFile(wokPath) {
    const wok = fs.readFileSync(wokPath);
    let at = 0;
    const u8 = () => wok.readUInt8((at += 1) - 1);
    const u16 = () => wok.readUInt16LE((at += 2) - 2);
    const u32 = () => wok.readUInt32LE((at += 4) - 4);
    const i32 = () => wok.readInt32LE((at += 4) - 4);
    const string = () => {
        let b = u8(), marked = false, length = b;
        if (b === 0xff) {
            let w = u16();
            if (w === 0xfffe) {
                marked = true;
                b = u8();
                length = b;
                if (b === 0xff)
                    w = u16();
            }
            if (b === 0xff) {
                length = w;
                if (w === 0xffff) {
                    length = u32();
                    if (length === 0xffffffff)
                        length = Number(wok.readBigUInt64LE((at += 8) - 8));
                }
            }
        }
        const bytes = wok.subarray(at, (at += marked ? 2 * length : length));
        return bytes.toString(marked ? 'utf16le' : 'utf8');
    };
    const map = { tileset: string(), tileCols: i32(), tileRows: i32(), cellWidth: i32(), cellHeight: i32(),
        mapCols: i32(), mapRows: i32(), mapFile: string(), wallpaper: string(), alpha: i32(), key: u32() };
    const folder = path.dirname(wokPath);
    const cells = fs.readFileSync(path.join(folder, map.mapFile));
    map.cell = (x, y) => {
        const i = 4 * (x * map.mapRows + y);
        let word = 0;
        for (let k = 0; k < 4 && i + k < cells.length; ++k)
            word += cells[i + k] * 2 ** (8 * k);
        return word;
    };
    map.tilesetPath = path.join(folder, map.tileset);
    const png = fs.readFileSync(map.tilesetPath);
    map.imageCols = Math.floor(png.readUInt32BE(16) / map.cellWidth);
    map.imageRows = Math.floor(png.readUInt32BE(20) / map.cellHeight);
    return map;
}

// The gids docs/tiled-mapping.md gives each layer, row by row.
function expectedLayers(map) {
    const imageTiles = map.imageCols * map.imageRows;
    const keyedFirst = 1 + Math.max(imageTiles, 1);
    const attributeFirst = keyedFirst + Math.max(imageTiles, 1);
    const tiledId = (n) => {
        if (n === 0 || n > map.tileCols * map.tileRows)
            return -1;
        const col = Math.floor((n - 1) / map.tileRows), row = (n - 1) % map.tileRows;
        return col < map.imageCols && row < map.imageRows ? row * map.imageCols + col : -1;
    };
    const gids = (byteOf, gidOf) => {
        const data = [];
        for (let y = 0; y < map.mapRows; ++y)
            for (let x = 0; x < map.mapCols; ++x)
                data.push(gidOf(byteOf(map.cell(x, y))));
        return data;
    };
    const tile = (first) => (n) => (tiledId(n) < 0 ? 0 : first + tiledId(n));
    return {
        Tile1: gids((w) => Math.floor(w / 2 ** 24), tile(1)),
        Tile2: gids((w) => Math.floor(w / 2 ** 16) % 256, tile(keyedFirst)),
        Object: gids((w) => w % 256, tile(keyedFirst)),
        Attribute: gids((w) => Math.floor(w / 256) % 256, (a) => (a ? attributeFirst + a : 0)),
    };
}

const layerNames = ['Tile1', 'Tile2', 'Object', 'Attribute'];

function sameGids(actual, expected, what) {
    const at = expected.findIndex((gid, i) => actual[i] !== gid);
    check(actual.length === expected.length && at < 0,
        `${what}: ${actual.length} gids for ${expected.length}` +
        (at >= 0 ? `, cell ${at} is ${actual[at]}, not ${expected[at]}` : ''));
}

function parseTmx(file) {
    return new Promise((resolve, reject) =>
        tmxParser.parseFile(file, (error, map) => (error ? reject(error) : resolve(map))));
}

async function checkTmx(file, expected, alpha) {
    const parsed = await parseTmx(file);
    const layers = parsed.layers.filter((l) => l.type === 'tile');
    check(layers.map((l) => l.name).join() === layerNames.join(), `${file}: tmx-parser's layers`);
    for (const layer of layers)
        sameGids(Array.from(layer.tiles, (t) => (t ? t.gid : 0)), expected[layer.name],
            `${file}: tmx-parser, layer ${layer.name}`);
    checkKeyedImage(parsed.tileSets.map((t) => t.image.source), file, alpha, 'tmx-parser');
    check((parsed.tileSets[1].image.trans === undefined) === alpha, `${file}: tmx-parser, transparent colour`);

    const strict = new excalibur.TiledParser().parse(fs.readFileSync(file, 'utf8'), true);
    checkExcalibur(strict, file, expected, alpha);
}

function checkExcalibur(parsed, file, expected, alpha) {
    check(parsed.tiledversion === '1.8.2' && String(parsed.version) === '1.8', `${file}: Excalibur, versions`);
    const layers = parsed.layers.filter((l) => l.type === 'tilelayer');
    check(layers.map((l) => l.name).join() === layerNames.join(), `${file}: Excalibur's layers`);
    for (const layer of layers)
        sameGids(layer.data, expected[layer.name], `${file}: Excalibur, layer ${layer.name}`);
    // Excalibur keeps no transparent colour at all: only alpha tiles show its keyed layers.
    checkKeyedImage(parsed.tilesets.map((t) => t.image), file, alpha, 'Excalibur');
}

// The keyed tiles draw from the tileset image, or with alpha tiles from one of their own.
function checkKeyedImage(images, file, alpha, loader) {
    const own = `${path.basename(file).replace(/\.tm[xj]$/, '')}-keyed.png`;
    check(images[1] === (alpha ? own : images[0]), `${file}: ${loader}, keyed image ${images[1]}`);
}

function checkTmj(file, expected, alpha) {
    const json = JSON.parse(fs.readFileSync(file, 'utf8'));
    checkExcalibur(excalibur.TiledMap.parse(json), file, expected, alpha);

    const phaser = ParseJSONTiled(path.basename(file), json, false);
    check(phaser.layers.map((l) => l.name).join() === layerNames.join(), `${file}: Phaser's layers`);
    for (const layer of phaser.layers)
        sameGids(layer.data.flat().map((t) => Math.max(t.index, 0)), expected[layer.name],
            `${file}: Phaser, layer ${layer.name}`);
    check(phaser.tilesets.length === 3 && phaser.tilesets[1].firstgid === json.tilesets[1].firstgid,
        `${file}: Phaser's tilesets`);
    checkKeyedImage(json.tilesets.map((t) => t.image), file, alpha, 'Phaser');
    check(phaser.images.length === 1 && phaser.images[0].name === 'Wallpaper', `${file}: Phaser's wallpaper`);
}

fs.mkdirSync(outFolder, { recursive: true });
const forLibtiled = [];
for (const wokPath of maps) {
    const map = readWorkFile(wokPath);
    const expected = expectedLayers(map);
    const name = path.basename(wokPath, '.wok');
    for (const alpha of [false, true]) {
        for (const format of ['tmx', 'tmj']) {
            const file = path.join(outFolder, `${name}${alpha ? '-alpha' : ''}.${format}`);
            try {
                execFileSync(tool, ['export', wokPath, file, ...(alpha ? ['--alpha-tiles'] : [])],
                    { stdio: ['ignore', 'ignore', 'pipe'] });
                await (format === 'tmx' ? checkTmx(file, expected, alpha) : checkTmj(file, expected, alpha));
            } catch (error) {
                check(false, `${file}: ${error.stack || error}`);
            }
            forLibtiled.push({ file, layers: expected, tileset: map.tilesetPath, cellWidth: map.cellWidth,
                cellHeight: map.cellHeight, key: [map.key & 0xff, (map.key >> 8) & 0xff, (map.key >> 16) & 0xff] });
        }
    }
}
fs.writeFileSync(path.join(outFolder, 'libtiled-expected.json'), JSON.stringify(forLibtiled));
console.log(`${forLibtiled.length} exports of ${maps.length} maps read by tmx-parser, Excalibur and Phaser: ` +
    `${failures ? `${failures} failures` : 'all as the work files say'}`);
process.exit(failures ? 1 : 0);
