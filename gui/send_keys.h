// Keystrokes written in the send-keys notation that 入力 takes: characters
// are typed as they stand; "+" (Shift), "^" (Ctrl) and "%" (Alt) hold for the
// next key or the keys in "( )"; named keys in braces ({ENTER}, {TAB}, {F1},
// {LEFT}, {BS} ..., a count after a space repeats: {LEFT 3}); "~" is Enter;
// "{+}", "{^}", "{%}", "{~}", "{(}", "{{}" type those characters.
#pragma once
#include <QList>
#include <QString>

#include "gui/backend.h"

namespace vks::gui {

// The key events (down, typed character, up) the text stands for; false
// when the notation is broken (an unknown key name or an open brace).
bool parseSendKeys(const QString& keys, QList<UiEvent>* events);

}  // namespace vks::gui
