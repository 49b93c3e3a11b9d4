/* Vakusu plug-ins: a shared library that adds objects to the language.
 *
 * A script reaches a plug-in class by its class identifier "Library.Class":
 *   拡張オブジェクト1を作る
 *   拡張オブジェクト1のプログラムは　「Library.Class」
 * or through one of the fixed words (メール, ＣＰＵ, メモリ ...). The library
 * part names the file "Library.so" in the user's plug-in folder
 * ($XDG_DATA_HOME/vakusu/plugins) or the system's (lib/vakusu/plugins); no
 * other folder is ever searched.
 *
 * The library exports two symbols:
 *   const uint32_t vakusu_plugin_abi = VAKUSU_PLUGIN_ABI;
 *   const vakusu_plugin_class* vakusu_plugin_find(const char* class_name);
 * vakusu_plugin_find gets the part after the "." and answers its class, or
 * NULL when the library has no class of that name.
 *
 * Every text is UTF-8 and NUL-terminated. Calls come on the engine's one
 * thread. Nothing of C++ (exceptions, classes) may cross this boundary: a
 * plug-in catches its own exceptions. A plug-in runs inside the interpreter's
 * process: one that crashes ends the script.
 */
#ifndef VAKUSU_PLUGIN_H
#define VAKUSU_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VAKUSU_PLUGIN_ABI 1u

/* What a plug-in call answers. */
enum {
    VAKUSU_HANDLED = 0,      /* done (a read has set its value) */
    VAKUSU_NOT_MINE = 1,     /* not a word or command of this plug-in */
    VAKUSU_FAILED = -1       /* an error: last_error says which, the engine reports it */
};

/* A picture lent by the engine (vakusu_host.lend_picture): the pixels of an
 * object's picture, by reference. Row 0 is the top row; rows are
 * bytes_per_line bytes apart. Each pixel is a uint32_t 0xAARRGGBB in the
 * machine's byte order with premultiplied alpha (red, green and blue never
 * above alpha). The engine lends pictures made opaque (alpha 255 throughout:
 * what the object shows, its drawing over its background); a plug-in that
 * writes keeps them so. */
typedef struct vakusu_picture {
    uint32_t size;           /* set by the plug-in: sizeof(vakusu_picture) */
    int width, height;       /* in pixels; either may be 0 */
    int bytes_per_line;      /* at least 4 * width */
    uint32_t background;     /* the object's background colour, 0xRRGGBB */
    unsigned char* pixels;   /* NULL when the picture is empty */
} vakusu_picture;

/* The engine handed over to a plug-in when it is made. */
typedef struct vakusu_host {
    uint32_t abi;            /* VAKUSU_PLUGIN_ABI */
    uint32_t size;           /* sizeof(vakusu_host) of the engine */
    void* context;
    /* Runs one statement of the language, as if it stood in the script. */
    void (*run_statement)(void* context, const char* statement);
    /* The value of an expression of the language. The text stays valid until the next call. */
    const char* (*evaluate)(void* context, const char* expression);
    /* Shows a message to the user as the engine reports errors (icon: 16 error, 48 warning, 64 information). */
    void (*report)(void* context, const char* message, int icon);

    /* Fields are only ever added here, at the end; an engine older than the
     * plug-in may lack the newer ones: test with VAKUSU_HOST_HAS first. */

    /* The engine's host items by name, as an editor driving the engine reads and
     * sets them: "変数" (the value of an expression), "手順" (runs the procedure
     * named by text), "動詞" and "引数" (the statement running now), "分割",
     * "カンマ", "色", "バージョン" ... Unknown items answer "". The text stays
     * valid until the next call. */
    const char* (*get_set_info)(void* context, const char* item, const char* text);
    /* The variables as an editor lists them: kind 1 every global variable as
     * "◆", name, CR LF, value, CR LF; kind 3 the running procedure's own names
     * (each with TAB "手順内のみ" CR LF CR LF), then the global names. */
    const char* (*variables)(void* context, int kind);
    /* The line of the statement that ran last (1-based), and the word of the last error. */
    int (*error_line)(void* context);
    const char* (*error_word)(void* context);

    /* Pictures by reference, so that a plug-in can change the picture of a
     * window, picture box or image in place (the image effects do so). An
     * object is named as a script names it ("ピクチャー1", "フォーム2のピクチャー1"). */

    /* Lends the picture of the object: fills *picture (whose size field the
     * plug-in has set) and answers 0; answers -1 when no object of that name
     * holds a picture. The pixels may be read and written in place; they stay
     * valid until the plug-in calls the host again (any field, lend_picture
     * too) or returns to the engine, whichever comes first: lend a picture
     * again after each such call, and copy it to keep it. */
    int (*lend_picture)(void* context, const char* object, vakusu_picture* picture);
    /* Tells the engine that the plug-in changed the object's picture: the
     * drawing is kept (saved, read back and redrawn with the object) and shown. */
    void (*picture_changed)(void* context, const char* object);
    /* Waits about this many milliseconds while the windows go on handling
     * events (pictures shown with picture_changed appear meanwhile). Answers 1
     * at once when the run is being stopped (the user closed the program, or
     * the script ended it from an event): the plug-in then ends what it was
     * doing and returns; otherwise 0. A frame-by-frame animation shows each
     * frame with picture_changed, then waits. */
    int (*wait)(void* context, int milliseconds);
    /* Milliseconds on the engine's clock (a steady count, for the timing of animations). */
    int64_t (*clock)(void* context);
} vakusu_host;

/* Whether the engine's table has a field (for fields after report). */
#define VAKUSU_HOST_HAS(host, field) \
    ((host)->size >= offsetof(vakusu_host, field) + sizeof((host)->field) && (host)->field != NULL)

/* The host picture box of a visual plug-in. */
typedef struct vakusu_box {
    uint32_t size;           /* sizeof(vakusu_box) */
    const char* toolkit;     /* "qt6": widget is a QWidget*; "none": no windows in this run */
    void* widget;
    int x, y, width, height; /* in pixels, in its window */
} vakusu_box;

/* Where a read puts its value. */
typedef struct vakusu_answer vakusu_answer;
typedef void (*vakusu_set_answer)(vakusu_answer* answer, const char* text, size_t length);

typedef struct vakusu_plugin_class {
    uint32_t abi;            /* VAKUSU_PLUGIN_ABI */
    uint32_t size;           /* sizeof(vakusu_plugin_class) of the plug-in */
    const char* name;        /* the class part of the identifier */
    int visual;              /* 1: a control, hosted in a picture box */
    /* Makes an object; NULL when it cannot (last_error(NULL) may say why). */
    void* (*create)(const vakusu_host* host);
    /* The object goes (its 拡張オブジェクト was deleted, or the run ended); called while its host box still exists. */
    void (*destroy)(void* self);
    /* Sets a word. number is the value as a number (0 when it is none); raw is the value as written. */
    int (*set_data)(void* self, const char* word, const char* value, double number, const char* raw);
    /* Reads a word: calls set(answer, ...) once and answers VAKUSU_HANDLED. */
    int (*get_data)(void* self, const char* word, vakusu_answer* answer, vakusu_set_answer set);
    /* A statement addressed to the object: "OBJECT の NOUN を VERB". */
    int (*run_cmd)(void* self, const char* verb, const char* noun);
    /* A visual plug-in's host box; NULL: the box was moved or resized. May be NULL for a plain plug-in. */
    void (*set_box)(void* self, const vakusu_box* box);
    /* The last error's text; self may be NULL after a failed create. */
    const char* (*last_error)(void* self);
} vakusu_plugin_class;

typedef const vakusu_plugin_class* (*vakusu_plugin_find_fn)(const char* class_name);

#ifdef __cplusplus
}
#endif

#endif /* VAKUSU_PLUGIN_H */
