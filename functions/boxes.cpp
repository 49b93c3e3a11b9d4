// Boxes that ask the user: 質問 (a message box with buttons) and 入力 (an
// input box).
#include "engine/vks.h"
#include "functions/func_args.h"

namespace vks {
namespace {

// 質問（prompt，style，title）: the style may use the words of the box styles
// ("はいといいえ＋質問"); the answer is the number of the button pressed.
void functionAsk(Call& c) {
    VKS& e = c.engine;
    const QStringList raw = functionArgs(c, false);
    const QString title = raw.size() >= 3 ? e.evalArg(raw[2]) : e.settings().title;
    const QString prompt = e.evalArg(raw.value(0));
    const QString styleText = raw.value(1).trimmed();
    const int style = styleText.isEmpty() ? 0 : toInt32(toNumber(e.evalWithTable(201, styleText)));
    const int answer = e.ui ? e.ui->messageBox(prompt, title, style) : int(ButtonCancel);
    c.result = QString::number(answer);
}
VKS_FUNCTION(1, functionAsk);

// 入力（prompt，default，title）: the text typed, empty when cancelled. The title
// is used as its value once, never evaluated a second time, so a title taken
// from data cannot run anything.
void functionInput(Call& c) {
    VKS& e = c.engine;
    const QStringList a = functionArgs(c);
    const QString title = a.value(2).isEmpty() ? e.settings().title : a[2];
    QString answer;
    if (e.ui && e.ui->inputBox(a.value(0), title, a.value(1), &answer)) c.result = answer;
}
VKS_FUNCTION(2, functionInput);

}  // namespace
}  // namespace vks
