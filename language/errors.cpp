// Error reports, the setting item エラー, and the security gate.
#include <new>

#include "engine/host/engine_host.h"
#include "engine/vks.h"
#include "language/handler_failure.h"
#include "language/numbers.h"
#include "language/resources.h"

namespace vks {

// Hands the number over as text, so the other overload reads the message from table 106; -1 lets
// that message number stand as the error number.
int VKS::reportError(int messageNumber, Icon icon, const QString& detail, const QString& word) {
    return reportError(QString::number(messageNumber), icon, detail, word, -1);
}

int VKS::reportError(const QString& message, Icon icon, const QString& detail, const QString& word,
                     int number) {
    QString text;
    // A numeric message is a message number: the text is looked up in table 106 and `number` is
    // ignored. For a text message, a negative `number` stores 0.
    if (isNumeric(message)) {
        errors().number = toInt32(toNumber(message));
        text = tableValue(106, QString::number(errors().number));
    } else {
        text = message;
        errors().number = number >= 0 ? number : 0;
    }
    // The literal "\\n" in messages is converted to CR LF before %1 is filled in, so any "\n" text
    // inside `detail` stays as written.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("%1"), detail);
    errors().message = text;

    int buttons = int(icon);
    // Mode 1 shows no box and answers 0. Mode 3 holds while the handler runs, so an error inside
    // the handler skips this branch and shows a box instead of running the handler again.
    // errors().word is not set on this path.
    if (errors().mode == 1) {
        errors().mode = 3;
        if (!errors().handler.isEmpty()) runProcedure(errors().handler);
        errors().mode = 1;
        return 0;
    }
    errors().word = word.isEmpty() ? detail : word;
    // Only mode 0 (表示) offers Cancel; mode 2 (続ける) shows OK alone.
    if (errors().mode == 0) buttons += 1;  // OK and Cancel

    QString box = text;
    if (control().mode != 3) {
        const int line = currentLine();
        QString position;
        const IncludeRange* best = nullptr;
        for (const IncludeRange& r : includeMap) {
            if (r.first <= line && line < r.end && (!best || r.first > best->first)) best = &r;
        }
        if (best && best->atLine >= 0) position = QString::number(best->atLine + 1);
        else if (best) position = best->name + u' ' + QString::number(line - best->first + 1);
        else position = QString::number(line + 1);
        box += QStringLiteral("\r\n［") + position + QStringLiteral("行目　エラー番号") +
               QString::number(errors().number) + QStringLiteral("］");
    }
    // The message and number are already stored, so エラーメッセージ and エラー番号 still report this error
    // even though no box is shown.
    if (control().state == 0 && stopping()) return 0;
    int answer = 99;
    if (control().mode == 1 && host && host->detailedErrors()) {
        // An editor takes the report first and answers for the box; 99: show it.
        host->notify(QStringLiteral("エラー"), box);
        const std::optional<QString> reply = host->request(QStringLiteral("エラー"));
        // A missing or non-numeric reply counts as OK.
        answer = reply && isNumeric(*reply) ? toInt32(toNumber(*reply)) : ButtonOk;
    }
    if (answer == 99) answer = ui ? ui->errorBox(box, settings().title, buttons) : ButtonOk;
    // Cancel stops the run and sets state 3, also when the editor's reply was Cancel.
    if (answer == ButtonCancel) {
        doStop();
        control().state = 3;
    }
    return answer;
}

// Rethrows to learn the cause: bad_alloc, the what() text of a std::exception, or a fixed text
// when there is none or it is empty. The message is plain text, so the error number becomes 0.
void reportHandlerFailure(VKS& e, const QString& verb, std::exception_ptr failure) {
    QString cause;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        cause = QStringLiteral("メモリが足りません");
    } catch (const std::exception& x) {
        cause = QString::fromLocal8Bit(x.what());
    } catch (...) {
    }
    if (cause.isEmpty()) cause = QStringLiteral("原因不明の失敗です");
    e.reportError(QStringLiteral("「%1」を実行できませんでした。\\n") + cause, Icon::Error, verb);
}

// riskyAllowed 1 runs the statement; 2 asks Yes/No and answers No without a ui; any other value
// reports message 99 and refuses.
bool VKS::confirmRisky() {
    if (settings().riskyAllowed == 1) return true;
    const QString statement = stmt.plainText();
    if (settings().riskyAllowed == 2) {
        const QString question = QStringLiteral("次の命令を実行しますか？\rこの命令を実行しますか？\r") + statement;
        const int answer = ui ? ui->messageBox(question, settings().title, 4 + int(Icon::Warning)) : ButtonNo;
        return answer == ButtonYes;
    }
    reportError(99, Icon::Error, statement);
    return false;
}

namespace {

// エラーは　表示 / 無視 / 続ける / PROCEDURE
void settingError(Call& c) {
    VKS& e = c.engine;
    const QString v = c.statement.arg1;
    if (v == u"表示") {
        e.errors().mode = 0;
    } else if (v == u"無視") {
        // 無視 keeps any handler named earlier, and reportError still runs it.
        e.errors().mode = 1;
    } else if (v == u"続ける") {
        e.errors().mode = 2;
    } else {
        // Any other word is taken as a procedure name to run on each error, and errors are then
        // not shown.
        e.errors().handler = v;
        e.errors().mode = 1;
    }
}
VKS_SETTING(9, settingError);

// エラーメッセージ, エラー番号
void functionErrorMessage(Call& c) {
    VKS& e = c.engine;
    // The text as reportError last stored it: CR LF in place of "\\n" and the detail filled in.
    c.result = e.errors().message;
}
void functionErrorNumber(Call& c) {
    VKS& e = c.engine;
    c.result = QString::number(e.errors().number);
}
VKS_FUNCTION(218, functionErrorMessage);
VKS_FUNCTION(219, functionErrorNumber);

}  // namespace

}  // namespace vks
