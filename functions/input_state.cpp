// What the user did to the windows: キー状態 and ドロップされたファイル.
#include "engine/vks.h"
#include "functions/func_args.h"
#include "language/text_width.h"
#include "language/lists.h"
#include "platform/key_state.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

constexpr int kVkEnter = 13, kVkShift = 16, kVkControl = 17, kVkAlt = 18;

// A one-character key is taken by its code, letters in either case and
// full-width letters and digits counting as their upper-case half-width key
// ("a" and "Ａ" are the key "A", 65); CR LF is Enter; anything else is the
// key's number.
int virtualKeyOf(const QString& key) {
    if (key == kCrLf) return kVkEnter;
    if (key.size() == 1) {
        const QString k = upperCaseOf(halfWidthOf(key));
        const QByteArray b = encodeCp932(k);
        return b.size() == 1 ? static_cast<unsigned char>(b[0]) : -1;
    }
    return isNumeric(key) ? toInt32(toNumber(key)) : -1;
}

// キー状態（key，modifiers）: "1" when the key and every named modifier
// ("コントロール", "シフト", "オルト", separated by spaces) are down.
void functionKeyState(Call& c) {
    const QStringList a = functionArgs(c);
    bool down = isKeyDown(virtualKeyOf(a.value(0)));
    QString mods = a.value(1);
    mods.replace(u'　', u' ');
    for (const QString& word : mods.split(u' ', Qt::SkipEmptyParts)) {
        if (word == u"コントロール") down = down && isKeyDown(kVkControl);
        else if (word == u"シフト") down = down && isKeyDown(kVkShift);
        else if (word == u"オルト") down = down && isKeyDown(kVkAlt);
    }
    c.result = down ? QStringLiteral("1") : QStringLiteral("0");
}
VKS_FUNCTION(42, functionKeyState);

void functionDroppedFiles(Call& c) {
    VKS& e = c.engine;
    c.result = e.droppedFiles;
}
VKS_FUNCTION(45, functionDroppedFiles);

}  // namespace
}  // namespace vks
