// Object kinds as scripts name them, and the small text rules of object
// names: the folded registry key, full-width script names, key names.
#pragma once
#include <QString>
#include <QStringView>

#include "gui/backend.h"

namespace vks::gui {

struct KindInfo {
    Kind kind;
    const char16_t* word;      // the kind word of the kinds table (creation)
    const char16_t* prefix;    // control-name prefix of an outside control; empty for templates
    int width, height;         // default size in pixels
    const char16_t* caption;   // default caption; empty for none
    bool windowed;             // has a window of its own (labels, images, shapes, lines have none)
};

// The kinds table in its order. Matching is by prefix; the first match wins.
const KindInfo* kindTable(int* count);
const KindInfo* kindInfo(Kind kind);
// The kind whose word begins `name`. `lookup` uses the lookup list, where a
// shape is "シェイプ"; creation accepts both words.
const KindInfo* matchKind(QStringView name, bool lookup, qsizetype* wordLength);
// The kind word that script names and event names use for a kind.
QString scriptWord(Kind kind);
bool isOutsideKind(Kind kind);
bool isTemplateKind(Kind kind);

// The six window kind words, in the order names are tested.
int windowKindCount();
QString windowKindWord(int index);
// Index of the window kind word that begins `name`, or -1.
int matchWindowKind(QStringView name);

// Registry keys compare without regard to letter case and to full-width or
// half-width forms: ボタン3, ボタン３ and ﾎﾞﾀﾝ3 are one key.
QString foldName(QStringView name);
// ASCII letters, digits and signs in their full-width forms (ボタン３).
QString toWide(QStringView text);

// The key text of a virtual-key code with modifier bits (1 Shift, 2 Ctrl, 4 Alt):
// "A", "112", "エンター", "コントロール＋シフト＋S".
QString keyName(int code, int modifiers);

}  // namespace vks::gui
