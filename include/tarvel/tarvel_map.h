/* tarvel_map.h: reads Tarvel work files (.wok, .map, .tile) and draws their maps as the
 * editor does. C99, no dependencies beyond the C library; compiles as C++ too.
 *
 * In exactly one C or C++ file of your program:
 *
 *     #define TARVEL_MAP_IMPLEMENTATION
 *     #include "tarvel/tarvel_map.h"
 *
 * and include it without the define everywhere else. The format is described in
 * docs/work-file-format.md of the Tarvel sources.
 *
 * Reading: tarvel_map_load() reads a work file from disk; tarvel_map_read_wok() and
 * tarvel_map_read_cells() read it from memory. Each returns TARVEL_OK or an error code with a
 * message in map->error, and accepts exactly the files the editor opens. On damaged input
 * they never read outside the buffers given. After TARVEL_OK, free the map with
 * tarvel_map_free(); after an error it holds no memory.
 *
 * Drawing: the loader decodes no images. tarvel_map_image_path() names the file of the
 * tileset or wallpaper; decode it with any image library into 8-bit RGBA (straight alpha,
 * rows top to bottom, no padding), then tarvel_map_draw_background() and
 * tarvel_map_draw_cell() draw the editor's picture pixel for pixel.
 */
#ifndef TARVEL_MAP_H
#define TARVEL_MAP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The four bytes of a cell word (a map cell or a tile-table entry). A tile number n of
 * 1..255 is tileset tile n - 1, counted down the tileset's columns; 0 is an empty layer. */
#define TARVEL_TILE1(word) ((int)(((uint32_t)(word) >> 24) & 0xFFu))
#define TARVEL_TILE2(word) ((int)(((uint32_t)(word) >> 16) & 0xFFu))
#define TARVEL_ATTR(word) ((int)(((uint32_t)(word) >> 8) & 0xFFu))
#define TARVEL_OBJECT(word) ((int)((uint32_t)(word)&0xFFu))

typedef enum tarvel_result {
    TARVEL_OK = 0,
    TARVEL_ERROR_TRUNCATED,     /* the .wok file ends inside a field */
    TARVEL_ERROR_STRING_LENGTH, /* a string's 64-bit length is above 2147483647 */
    TARVEL_ERROR_NAME,          /* a name holds a control character, or the .map name is
                                   empty, absolute or leads out of the .wok file's folder */
    TARVEL_ERROR_DIMENSIONS,    /* a cell size below 1, a negative count, more than 255
                                   tiles, or a map too large to draw or to hold */
    TARVEL_ERROR_FILE,          /* a file cannot be opened or read */
    TARVEL_ERROR_OUT_OF_MEMORY,
    TARVEL_ERROR_ARGUMENT /* a null pointer, or read_cells before read_wok */
} tarvel_result;

/* A string of the .wok file. */
typedef struct tarvel_string {
    /* Ends in a NUL, holds none before it (names with control characters are refused).
     * UTF-8 when utf16 is 1 (an unpaired surrogate becomes U+FFFD); otherwise the bytes
     * as stored, in the encoding of the system that wrote them (CP949 for old files from
     * Korean Windows). */
    char* text;
    size_t length; /* bytes before the NUL */
    int utf16;     /* 1: stored as UTF-16 with the Unicode marker, as the editor writes */
} tarvel_string;

typedef struct tarvel_map {
    tarvel_string tileset; /* tileset image name, relative to the .wok file's folder */
    int32_t tile_cols, tile_rows;
    int32_t cell_width, cell_height;
    int32_t map_cols, map_rows;
    tarvel_string map_file;  /* the .map file's name */
    tarvel_string wallpaper; /* wallpaper image name, empty for none */
    int32_t wallpaper_alpha; /* as stored; only its low byte counts */
    uint32_t key_color;      /* red in bits 0-7, green 8-15, blue 16-23; bits 24-31 unused */
    /* map_cols * map_rows cell words, column-major: column x, row y is cells[x * map_rows +
     * y]. NULL until read, and when the map has no cells. */
    uint32_t* cells;
    size_t cell_count;
    /* tile_cols * tile_rows tile-table words in tileset order; NULL as cells are. */
    uint32_t* tiles;
    size_t tile_count;
    char error[256]; /* why the last call failed; empty after TARVEL_OK */
} tarvel_map;

/* An image decoded by the caller: width * height pixels of 4 bytes, red, green, blue and
 * alpha (straight, not premultiplied), row by row from the top. */
typedef struct tarvel_image {
    const uint8_t* rgba;
    int32_t width, height;
} tarvel_image;

/* A picture to draw into, laid out as tarvel_image; every pixel drawn gets alpha 255. */
typedef struct tarvel_picture {
    uint8_t* rgba;
    int32_t width, height;
} tarvel_picture;

/* Reads the .wok file's bytes into map (which needs no preparation) and checks them as
 * the editor does; cells and tiles stay NULL. */
tarvel_result tarvel_map_read_wok(tarvel_map* map, const void* wok, size_t wok_size);

/* After tarvel_map_read_wok: reads the .map and .tile files' bytes into cells and tiles.
 * Files shorter than their arrays leave the rest 0, a last partial word fills the word's low
 * bytes, and bytes past the arrays are ignored. Either pointer may be NULL with size 0. */
tarvel_result tarvel_map_read_cells(tarvel_map* map, const void* map_bytes, size_t map_size,
                                    const void* tile_bytes, size_t tile_size);

/* Reads the work file at wok_path: the .map file named in it and the .tile file named after
 * wok_path (its last extension replaced by ".tile"), both of which must exist and be regular
 * files. Refuses a work file whose last save was cut short (its journal lies beside it) until
 * the editor has opened it and finished that save. Where the platform has POSIX open() and
 * fstat() (Linux, the BSDs, macOS), a FIFO, device or folder is refused without a read that
 * could wait; elsewhere files are read with fopen(), which cannot tell them from files, so a
 * path to one is read as what it gives. */
tarvel_result tarvel_map_load(tarvel_map* map, const char* wok_path);

/* Frees what map holds and empties it. Safe on an emptied or failed map. */
void tarvel_map_free(tarvel_map* map);

/* The cell word at map column col, row row; 0 outside the map or before cells are read. */
uint32_t tarvel_map_cell(const tarvel_map* map, int32_t col, int32_t row);

/* Writes to out (out_size bytes, NUL included) the path of the file that name (one of
 * map's strings) stands for, beside the .wok file at wok_path. Returns 0, and writes an
 * empty string, when the name cannot be used (empty, absolute, leading out of the folder),
 * the path does not fit, or (where POSIX stat() is) a FIFO, device or folder lies there;
 * the editor then opens the map without that image. */
int tarvel_map_image_path(const tarvel_string* name, const char* wok_path, char* out,
                          size_t out_size);

/* Fills the picture white and blends the wallpaper over it at (0, 0), unscaled, with its
 * own alpha times the map's. wallpaper may be NULL (no wallpaper, or one that did not load).
 * The picture is the map's, or its top-left part; the map's is map_cols * cell_width by
 * map_rows * cell_height pixels. */
void tarvel_map_draw_background(const tarvel_map* map, const tarvel_image* wallpaper,
                                tarvel_picture* picture);

/* Draws the tile layers of one cell word with the cell's top-left corner at (x, y) of the
 * picture, clipped to it: Tile1 opaque, then Tile2 and the object with the key colour
 * transparent. Layers whose tile lies past the tileset grid or not wholly inside the image
 * draw nothing, and so does a NULL tileset. The tileset's alpha is ignored. */
void tarvel_map_draw_cell(const tarvel_map* map, uint32_t word, const tarvel_image* tileset,
                          tarvel_picture* picture, int32_t x, int32_t y);

#ifdef __cplusplus
}
#endif

#endif /* TARVEL_MAP_H */

#ifdef TARVEL_MAP_IMPLEMENTATION
#ifndef TARVEL_MAP_IMPLEMENTED
#define TARVEL_MAP_IMPLEMENTED

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Where the platform has POSIX files, a file is opened without waiting (a FIFO would block
 * the open) and read only when fstat says it is a regular file, as the editor reads. */
#if defined(__unix__) || defined(__unix) || (defined(__APPLE__) && defined(__MACH__))
#define TARVEL__POSIX 1
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#define TARVEL__POSIX 0
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tarvel__reader {
    const uint8_t* p;
    size_t left;
    int field; /* 1..11, for the messages */
} tarvel__reader;

static const char* const tarvel__field_names[] = {"",
                                                  "the tileset name",
                                                  "the tileset columns",
                                                  "the tileset rows",
                                                  "the cell width",
                                                  "the cell height",
                                                  "the map columns",
                                                  "the map rows",
                                                  "the .map file name",
                                                  "the wallpaper name",
                                                  "the wallpaper alpha",
                                                  "the key colour"};

static tarvel_result tarvel__fail(tarvel_map* map, tarvel_result result, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(map->error, sizeof map->error, format, args);
    va_end(args);
    return result;
}

static tarvel_result tarvel__truncated(tarvel_map* map, const tarvel__reader* r) {
    return tarvel__fail(map, TARVEL_ERROR_TRUNCATED, "the .wok file ends inside field %d (%s)",
                        r->field, tarvel__field_names[r->field]);
}

static int tarvel__read(tarvel__reader* r, int bytes, uint64_t* value) {
    int i;
    if (r->left < (size_t)bytes)
        return 0;
    *value = 0;
    for (i = 0; i < bytes; ++i)
        *value |= (uint64_t)r->p[i] << (8 * i);
    r->p += bytes;
    r->left -= (size_t)bytes;
    return 1;
}

static int tarvel__is_control(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

static char* tarvel__put_utf8(char* out, uint32_t c) {
    if (c < 0x80) {
        *out++ = (char)c;
    } else if (c < 0x800) {
        *out++ = (char)(0xC0 | (c >> 6));
        *out++ = (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = (char)(0xE0 | (c >> 12));
        *out++ = (char)(0x80 | ((c >> 6) & 0x3F));
        *out++ = (char)(0x80 | (c & 0x3F));
    } else {
        *out++ = (char)(0xF0 | (c >> 18));
        *out++ = (char)(0x80 | ((c >> 12) & 0x3F));
        *out++ = (char)(0x80 | ((c >> 6) & 0x3F));
        *out++ = (char)(0x80 | (c & 0x3F));
    }
    return out;
}

/* Whether the bytes are valid UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF)
 * holding a character of U+0080-U+009F, which UTF-8 writes as C2 80 to C2 9F. */
static int tarvel__utf8_with_c1_control(const uint8_t* p, size_t n) {
    size_t i = 0;
    int c1 = 0;
    while (i < n) {
        const uint8_t b = p[i];
        size_t extra, k;
        uint8_t low = 0x80, high = 0xBF; /* the second byte's range */
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            extra = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3;
        else
            return 0;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
        else if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
        if (n - i <= extra || p[i + 1] < low || p[i + 1] > high)
            return 0;
        for (k = 2; k <= extra; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return 0;
        c1 |= b == 0xC2 && p[i + 1] <= 0x9F;
        i += extra + 1;
    }
    return c1;
}

/* One string in either form: with the Unicode marker and UTF-16 units, or without it and
 * single-byte text. Sets *control when it holds a control character. */
static tarvel_result tarvel__read_string(tarvel_map* map, tarvel__reader* r, tarvel_string* s,
                                         int* control) {
    uint64_t length, w = 0, b, i;
    int marked = 0;
    if (!tarvel__read(r, 1, &length))
        return tarvel__truncated(map, r);
    if (length == 0xFF) {
        if (!tarvel__read(r, 2, &w))
            return tarvel__truncated(map, r);
        if (w == 0xFFFE) {
            marked = 1;
            if (!tarvel__read(r, 1, &length))
                return tarvel__truncated(map, r);
            if (length == 0xFF && !tarvel__read(r, 2, &w))
                return tarvel__truncated(map, r);
        }
        if (length == 0xFF) {
            length = w;
            if (w == 0xFFFF) {
                if (!tarvel__read(r, 4, &length))
                    return tarvel__truncated(map, r);
                if (length == 0xFFFFFFFFu) {
                    if (!tarvel__read(r, 8, &length))
                        return tarvel__truncated(map, r);
                    if (length > 0x7FFFFFFFu)
                        return tarvel__fail(
                            map, TARVEL_ERROR_STRING_LENGTH, "field %d (%s) claims %llu characters",
                            r->field, tarvel__field_names[r->field], (unsigned long long)length);
                }
            }
        }
    }
    if ((uint64_t)r->left < length || (marked && (uint64_t)r->left / 2 < length))
        return tarvel__truncated(map, r);
    /* Three UTF-8 bytes at most for each unit (a surrogate pair takes four for two). */
    if (length > (SIZE_MAX - 1) / 3)
        return tarvel__fail(map, TARVEL_ERROR_OUT_OF_MEMORY, "out of memory");
    s->text = (char*)malloc((size_t)(marked ? length * 3 : length) + 1);
    if (!s->text)
        return tarvel__fail(map, TARVEL_ERROR_OUT_OF_MEMORY, "out of memory");
    s->utf16 = marked;
    if (marked) {
        char* out = s->text;
        for (i = 0; i < length; ++i) {
            uint32_t c = (uint32_t)r->p[2 * i] | (uint32_t)r->p[2 * i + 1] << 8;
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
                const uint32_t low = (uint32_t)r->p[2 * i + 2] | (uint32_t)r->p[2 * i + 3] << 8;
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;
            *control |= tarvel__is_control(c);
            out = tarvel__put_utf8(out, c);
        }
        s->length = (size_t)(out - s->text);
        r->p += 2 * length;
        r->left -= (size_t)(2 * length);
    } else {
        /* The ASCII controls, and U+0080-U+009F where the bytes are UTF-8, as the editor
         * takes valid UTF-8 under every locale; in CP949 bytes 0x80-0x9F are parts of
         * characters. */
        for (b = 0; b < length; ++b)
            *control |= r->p[b] < 0x20 || r->p[b] == 0x7F;
        *control |= tarvel__utf8_with_c1_control(r->p, (size_t)length);
        memcpy(s->text, r->p, (size_t)length);
        s->length = (size_t)length;
        r->p += length;
        r->left -= (size_t)length;
    }
    s->text[s->length] = '\0';
    return TARVEL_OK;
}

static tarvel_result tarvel__read_int(tarvel_map* map, tarvel__reader* r, int32_t* n) {
    uint64_t value;
    if (!tarvel__read(r, 4, &value))
        return tarvel__truncated(map, r);
    *n = (int32_t)(value > 0x7FFFFFFFu ? (int64_t)value - 0x100000000 : (int64_t)value);
    return TARVEL_OK;
}

/* The name cleaned of "." parts, empty parts and "..", each folded into the part before
 * it, written into out (which holds strlen(name) + 1 bytes); 0 when it climbs out. */
static int tarvel__clean_name(const char* name, char* out) {
    size_t used = 0;
    while (*name) {
        const char* end = strchr(name, '/');
        const size_t n = end ? (size_t)(end - name) : strlen(name);
        if (n == 2 && name[0] == '.' && name[1] == '.') {
            if (used == 0)
                return 0;
            while (used > 0 && out[used - 1] != '/')
                --used;
            if (used > 0)
                --used;
        } else if (n > 0 && !(n == 1 && name[0] == '.')) {
            if (used > 0)
                out[used++] = '/';
            memcpy(out + used, name, n);
            used += n;
        }
        name += n + (end ? 1 : 0);
    }
    out[used] = '\0';
    return 1;
}

/* Whether the editor takes a stored name as a path in the .wok file's folder: not empty,
 * not absolute (Qt also takes a leading ':' as one) and not leading out of the folder. */
static int tarvel__usable_name(const char* name) {
    int ok;
    char* clean;
    if (name[0] == '\0' || name[0] == '/' || name[0] == ':')
        return 0;
    clean = (char*)malloc(strlen(name) + 1);
    if (!clean)
        return 0;
    ok = tarvel__clean_name(name, clean);
    free(clean);
    return ok;
}

static void tarvel__free_string(tarvel_string* s) {
    free(s->text);
    s->text = NULL;
    s->length = 0;
    s->utf16 = 0;
}

void tarvel_map_free(tarvel_map* map) {
    if (!map)
        return;
    tarvel__free_string(&map->tileset);
    tarvel__free_string(&map->map_file);
    tarvel__free_string(&map->wallpaper);
    free(map->cells);
    free(map->tiles);
    map->cells = map->tiles = NULL;
    map->cell_count = map->tile_count = 0;
}

static tarvel_result tarvel__check(tarvel_map* map, int control) {
    const int64_t tiles = (int64_t)map->tile_cols * map->tile_rows;
    if (control)
        return tarvel__fail(map, TARVEL_ERROR_NAME, "a name holds a control character");
    if (map->cell_width < 1 || map->cell_height < 1)
        return tarvel__fail(map, TARVEL_ERROR_DIMENSIONS, "the cell size %d x %d is below 1",
                            (int)map->cell_width, (int)map->cell_height);
    if (map->tile_cols < 0 || map->tile_rows < 0 || map->map_cols < 0 || map->map_rows < 0)
        return tarvel__fail(map, TARVEL_ERROR_DIMENSIONS, "a tileset or map count is negative");
    if (tiles > 255)
        return tarvel__fail(map, TARVEL_ERROR_DIMENSIONS,
                            "the tileset has %lld tiles; at most 255 are allowed",
                            (long long)tiles);
    if ((int64_t)map->map_cols * map->cell_width > 0x7FFFFFFF ||
        (int64_t)map->map_rows * map->cell_height > 0x7FFFFFFF)
        return tarvel__fail(map, TARVEL_ERROR_DIMENSIONS, "the map is too large to draw");
    if ((int64_t)map->map_cols * map->map_rows >= (int64_t)1 << 30)
        return tarvel__fail(map, TARVEL_ERROR_DIMENSIONS, "the map has too many cells");
    if (!tarvel__usable_name(map->map_file.text))
        return tarvel__fail(map, TARVEL_ERROR_NAME,
                            "the .map file name \"%.200s\" is not a name in the .wok file's folder",
                            map->map_file.text);
    if (map->map_file.text[map->map_file.length - 1] == '/')
        return tarvel__fail(map, TARVEL_ERROR_NAME,
                            "the .map file name \"%.200s\" ends in '/', so names no file",
                            map->map_file.text);
    map->cell_count = (size_t)((int64_t)map->map_cols * map->map_rows);
    map->tile_count = (size_t)tiles;
    return TARVEL_OK;
}

tarvel_result tarvel_map_read_wok(tarvel_map* map, const void* wok, size_t wok_size) {
    tarvel__reader r;
    tarvel_result result = TARVEL_OK;
    int control = 0;
    uint64_t key = 0;
    if (!map)
        return TARVEL_ERROR_ARGUMENT;
    memset(map, 0, sizeof *map);
    if (!wok && wok_size > 0)
        return tarvel__fail(map, TARVEL_ERROR_ARGUMENT, "no .wok bytes given");
    r.p = (const uint8_t*)wok;
    r.left = wok ? wok_size : 0;
    r.field = 1;
    result = tarvel__read_string(map, &r, &map->tileset, &control);
    {
        int32_t* const ints[] = {&map->tile_cols,   &map->tile_rows, &map->cell_width,
                                 &map->cell_height, &map->map_cols,  &map->map_rows};
        int i;
        for (i = 0; i < 6 && result == TARVEL_OK; ++i) {
            r.field = 2 + i;
            result = tarvel__read_int(map, &r, ints[i]);
        }
    }
    if (result == TARVEL_OK) {
        r.field = 8;
        result = tarvel__read_string(map, &r, &map->map_file, &control);
    }
    if (result == TARVEL_OK) {
        r.field = 9;
        result = tarvel__read_string(map, &r, &map->wallpaper, &control);
    }
    if (result == TARVEL_OK) {
        r.field = 10;
        result = tarvel__read_int(map, &r, &map->wallpaper_alpha);
    }
    if (result == TARVEL_OK) {
        r.field = 11;
        if (tarvel__read(&r, 4, &key))
            map->key_color = (uint32_t)key;
        else
            result = tarvel__truncated(map, &r);
    }
    if (result == TARVEL_OK)
        result = tarvel__check(map, control);
    if (result != TARVEL_OK) {
        tarvel_map_free(map);
        return result;
    }
    return TARVEL_OK;
}

/* A zeroed array of count words filled from the bytes, little-endian. */
static uint32_t* tarvel__words(size_t count, const uint8_t* bytes, size_t size) {
    size_t i;
    uint32_t* words;
    if (count > SIZE_MAX / 4)
        return NULL;
    words = (uint32_t*)calloc(count ? count : 1, 4);
    if (!words)
        return NULL;
    if (!bytes)
        size = 0;
    if (size > count * 4)
        size = count * 4;
    for (i = 0; i < size; ++i)
        words[i / 4] |= (uint32_t)bytes[i] << (8 * (i % 4));
    return words;
}

tarvel_result tarvel_map_read_cells(tarvel_map* map, const void* map_bytes, size_t map_size,
                                    const void* tile_bytes, size_t tile_size) {
    if (!map)
        return TARVEL_ERROR_ARGUMENT;
    if (!map->map_file.text || map->cells || map->tiles)
        return tarvel__fail(map, TARVEL_ERROR_ARGUMENT,
                            "read_cells needs a map just read by read_wok");
    map->cells = tarvel__words(map->cell_count, (const uint8_t*)map_bytes, map_size);
    map->tiles = tarvel__words(map->tile_count, (const uint8_t*)tile_bytes, tile_size);
    if (!map->cells || !map->tiles) {
        tarvel_map_free(map);
        return tarvel__fail(map, TARVEL_ERROR_OUT_OF_MEMORY, "out of memory");
    }
    if (map->cell_count == 0) {
        free(map->cells);
        map->cells = NULL;
    }
    if (map->tile_count == 0) {
        free(map->tiles);
        map->tiles = NULL;
    }
    map->error[0] = '\0';
    return TARVEL_OK;
}

/* The length of the folder part of path, its last separator included. */
static size_t tarvel__folder_length(const char* path) {
    size_t n = strlen(path);
    while (n > 0 && path[n - 1] != '/'
#ifdef _WIN32
           && path[n - 1] != '\\'
#endif
    )
        --n;
    return n;
}

/* The path of a stored name beside the .wok file, as tarvel_map_image_path() gives it but
 * whatever lies there. */
static int tarvel__name_path(const tarvel_string* name, const char* wok_path, char* out,
                             size_t out_size) {
    size_t folder, clean_length;
    char* clean;
    int ok = 0;
    if (!out || out_size == 0)
        return 0;
    out[0] = '\0';
    if (!name || !name->text || !wok_path || !tarvel__usable_name(name->text))
        return 0;
    clean = (char*)malloc(name->length + 1);
    if (!clean)
        return 0;
    tarvel__clean_name(name->text, clean);
    folder = tarvel__folder_length(wok_path);
    clean_length = strlen(clean);
    if (folder + clean_length < out_size) {
        memcpy(out, wok_path, folder);
        memcpy(out + folder, clean, clean_length + 1);
        ok = 1;
    }
    free(clean);
    return ok;
}

int tarvel_map_image_path(const tarvel_string* name, const char* wok_path, char* out,
                          size_t out_size) {
    if (!tarvel__name_path(name, wok_path, out, out_size))
        return 0;
#if TARVEL__POSIX
    {
        /* The editor decodes only regular files: a FIFO, a device or a folder is no image. */
        struct stat st;
        if (stat(out, &st) == 0 && !S_ISREG(st.st_mode)) {
            out[0] = '\0';
            return 0;
        }
    }
#endif
    return 1;
}

static tarvel_result tarvel__file_failure(tarvel_map* map, uint8_t** data, const char* path,
                                          const char* why) {
    free(*data);
    *data = NULL;
    return tarvel__fail(map, TARVEL_ERROR_FILE, "%.200s %s", path, why);
}

/* Makes room for more of a file, up to limit bytes: 0 when there is none to make. */
static int tarvel__grow(uint8_t** data, size_t size, size_t* capacity, size_t limit,
                        int* out_of_memory) {
    uint8_t* bigger;
    if (size < *capacity)
        return 1;
    if (*capacity >= limit)
        return 0;
    *capacity = *capacity ? *capacity * 2 : 4096;
    if (*capacity > limit)
        *capacity = limit;
    bigger = (uint8_t*)realloc(*data, *capacity);
    if (!bigger) {
        *out_of_memory = 1;
        return 0;
    }
    *data = bigger;
    return 1;
}

/* Reads up to limit bytes of the regular file at path into *data (NULL when it is empty). */
static tarvel_result tarvel__read_file(tarvel_map* map, const char* path, size_t limit,
                                       uint8_t** data, size_t* size) {
    size_t capacity = 0;
    int out_of_memory = 0, failed = 0;
    const size_t length = strlen(path);
#if TARVEL__POSIX
    struct stat st;
    int fd;
#ifdef O_CLOEXEC
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#else
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
#endif
#else
    FILE* f;
#endif
    *data = NULL;
    *size = 0;
    /* A name ending in '/' names a folder, which the editor does not take for a file. */
    if (length > 0 && path[length - 1] == '/')
        return tarvel__file_failure(map, data, path, "is not a regular file");
#if TARVEL__POSIX
    fd = open(path, flags);
    if (fd < 0)
        return tarvel__file_failure(map, data, path, "cannot be opened");
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return tarvel__file_failure(map, data, path, "is not a regular file");
    }
    while (tarvel__grow(data, *size, &capacity, limit, &out_of_memory)) {
        const ssize_t got = read(fd, *data + *size, capacity - *size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failed = 1;
            break;
        }
        if (got == 0)
            break;
        *size += (size_t)got;
    }
    close(fd);
#else
    f = fopen(path, "rb");
    if (!f)
        return tarvel__file_failure(map, data, path, "cannot be opened");
    while (tarvel__grow(data, *size, &capacity, limit, &out_of_memory)) {
        const size_t want = capacity - *size;
        const size_t got = fread(*data + *size, 1, want, f);
        *size += got;
        if (got < want)
            break;
    }
    failed = ferror(f);
    fclose(f);
#endif
    if (out_of_memory) {
        free(*data);
        *data = NULL;
        return tarvel__fail(map, TARVEL_ERROR_OUT_OF_MEMORY, "out of memory");
    }
    if (failed)
        return tarvel__file_failure(map, data, path, "cannot be read");
    return TARVEL_OK;
}

/* Whether anything at all lies at path, without opening it. */
static int tarvel__exists(const char* path) {
#if TARVEL__POSIX
    struct stat st;
    return stat(path, &st) == 0;
#else
    FILE* f = fopen(path, "rb");
    if (f)
        fclose(f);
    return f != NULL;
#endif
}

/* A save cut short amid its renames leaves its journal beside the .wok file until the editor
 * next opens the map and finishes it; until then the trio may hold files of two saves. */
static tarvel_result tarvel__refuse_cut_short_save(tarvel_map* map, const char* wok_path) {
    const size_t folder = tarvel__folder_length(wok_path);
    const size_t length = strlen(wok_path);
    int journal;
    char* path = (char*)malloc(length + sizeof "/..tarvel-journal");
    if (!path)
        return tarvel__fail(map, TARVEL_ERROR_OUT_OF_MEMORY, "out of memory");
    memcpy(path, wok_path, folder);
    path[folder] = '.';
    memcpy(path + folder + 1, wok_path + folder, length - folder);
    memcpy(path + length + 1, ".tarvel-journal", sizeof ".tarvel-journal");
    journal = tarvel__exists(path);
    free(path);
    if (!journal)
        return TARVEL_OK;
    return tarvel__fail(map, TARVEL_ERROR_FILE,
                        "a save of %.180s was cut short; opening it in Tarvel finishes it",
                        wok_path + folder);
}

tarvel_result tarvel_map_load(tarvel_map* map, const char* wok_path) {
    uint8_t *wok = NULL, *map_bytes = NULL, *tile_bytes = NULL;
    size_t wok_size, map_size = 0, tile_size = 0, folder, base;
    char* path = NULL;
    tarvel_result result;
    if (!map)
        return TARVEL_ERROR_ARGUMENT;
    memset(map, 0, sizeof *map);
    if (!wok_path)
        return tarvel__fail(map, TARVEL_ERROR_ARGUMENT, "no .wok path given");
    result = tarvel__refuse_cut_short_save(map, wok_path);
    if (result == TARVEL_OK)
        result = tarvel__read_file(map, wok_path, SIZE_MAX, &wok, &wok_size);
    if (result == TARVEL_OK)
        result = tarvel_map_read_wok(map, wok, wok_size);
    free(wok);
    if (result != TARVEL_OK)
        return result;

    folder = tarvel__folder_length(wok_path);
    /* Room for the folder and either name: the .map file's, or the .wok file's own with
     * ".tile" after its base name. */
    path = (char*)malloc(folder + map->map_file.length + strlen(wok_path + folder) + 6);
    if (!path)
        result = tarvel__fail(map, TARVEL_ERROR_OUT_OF_MEMORY, "out of memory");
    if (result == TARVEL_OK) {
        tarvel__name_path(&map->map_file, wok_path, path, folder + map->map_file.length + 1);
        result = tarvel__read_file(map, path, map->cell_count * 4, &map_bytes, &map_size);
    }
    if (result == TARVEL_OK) {
        const char* dot = strrchr(wok_path + folder, '.');
        base = dot ? (size_t)(dot - wok_path) : strlen(wok_path);
        memcpy(path, wok_path, base);
        memcpy(path + base, ".tile", 6);
        result = tarvel__read_file(map, path, map->tile_count * 4, &tile_bytes, &tile_size);
    }
    if (result == TARVEL_OK)
        result = tarvel_map_read_cells(map, map_bytes, map_size, tile_bytes, tile_size);
    free(path);
    free(map_bytes);
    free(tile_bytes);
    if (result != TARVEL_OK)
        tarvel_map_free(map);
    return result;
}

uint32_t tarvel_map_cell(const tarvel_map* map, int32_t col, int32_t row) {
    if (!map || !map->cells || col < 0 || row < 0 || col >= map->map_cols || row >= map->map_rows)
        return 0;
    return map->cells[(size_t)col * (size_t)map->map_rows + (size_t)row];
}

/* n / 255 rounded to the nearest, for n from 0 to 255 * 255. */
static int tarvel__div255(int n) {
    return (2 * n + 255) / 510;
}

void tarvel_map_draw_background(const tarvel_map* map, const tarvel_image* wallpaper,
                                tarvel_picture* picture) {
    int32_t x, y, width, height;
    int alpha;
    if (!map || !picture || !picture->rgba || picture->width <= 0 || picture->height <= 0)
        return;
    memset(picture->rgba, 0xFF, (size_t)picture->width * (size_t)picture->height * 4);
    alpha = (int)((uint32_t)map->wallpaper_alpha & 0xFFu);
    if (!wallpaper || !wallpaper->rgba || alpha == 0)
        return;
    width = wallpaper->width < picture->width ? wallpaper->width : picture->width;
    height = wallpaper->height < picture->height ? wallpaper->height : picture->height;
    for (y = 0; y < height; ++y) {
        const uint8_t* in = wallpaper->rgba + (size_t)y * (size_t)wallpaper->width * 4;
        uint8_t* out = picture->rgba + (size_t)y * (size_t)picture->width * 4;
        for (x = 0; x < width; ++x, in += 4, out += 4) {
            const int a = tarvel__div255(in[3] * alpha);
            int c;
            for (c = 0; c < 3; ++c)
                out[c] = (uint8_t)(tarvel__div255(in[c] * a) + tarvel__div255(out[c] * (255 - a)));
        }
    }
}

/* Copies the tile's pixels, all of them or those not of the key colour. */
static void tarvel__draw_tile(const tarvel_map* map, int number, const tarvel_image* tileset,
                              tarvel_picture* picture, int32_t x, int32_t y, int keyed) {
    int64_t src_x, src_y, left, top, right, bottom, px, py;
    const uint8_t key[3] = {(uint8_t)(map->key_color & 0xFF),
                            (uint8_t)((map->key_color >> 8) & 0xFF),
                            (uint8_t)((map->key_color >> 16) & 0xFF)};
    if (number == 0 || (size_t)number > map->tile_count || map->tile_rows <= 0)
        return;
    src_x = (int64_t)((number - 1) / map->tile_rows) * map->cell_width;
    src_y = (int64_t)((number - 1) % map->tile_rows) * map->cell_height;
    if (src_x + map->cell_width > tileset->width || src_y + map->cell_height > tileset->height)
        return;
    /* The part of the cell inside the picture. */
    left = x < 0 ? 0 : x;
    top = y < 0 ? 0 : y;
    right = (int64_t)x + map->cell_width;
    bottom = (int64_t)y + map->cell_height;
    if (right > picture->width)
        right = picture->width;
    if (bottom > picture->height)
        bottom = picture->height;
    if (left >= right || top >= bottom)
        return;
    for (py = top; py < bottom; ++py) {
        const uint8_t* in =
            tileset->rgba +
            ((size_t)(src_y + py - y) * (size_t)tileset->width + (size_t)(src_x + left - x)) * 4;
        uint8_t* out = picture->rgba + ((size_t)py * (size_t)picture->width + (size_t)left) * 4;
        for (px = left; px < right; ++px, in += 4, out += 4) {
            if (keyed && in[0] == key[0] && in[1] == key[1] && in[2] == key[2])
                continue;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
}

void tarvel_map_draw_cell(const tarvel_map* map, uint32_t word, const tarvel_image* tileset,
                          tarvel_picture* picture, int32_t x, int32_t y) {
    if (!map || !tileset || !tileset->rgba || !picture || !picture->rgba)
        return;
    tarvel__draw_tile(map, TARVEL_TILE1(word), tileset, picture, x, y, 0);
    tarvel__draw_tile(map, TARVEL_TILE2(word), tileset, picture, x, y, 1);
    tarvel__draw_tile(map, TARVEL_OBJECT(word), tileset, picture, x, y, 1);
}

#ifdef __cplusplus
}
#endif

#endif /* TARVEL_MAP_IMPLEMENTED */
#endif /* TARVEL_MAP_IMPLEMENTATION */
