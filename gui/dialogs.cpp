// The common dialogs: the dialog object 選択ウィンドウ (its settings and
// results), the command 選択 that shows one dialog, and the rule that the
// open and save dialogs move the current folder to the file chosen.
#include <QDir>
#include <QFileInfo>

#include "engine/vks.h"
#include "gui/dialogs.h"
#include "gui/gui_objects.h"
#include "gui/property_words.h"
#include "language/brackets.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/text_helpers.h"
#include "language/verb_tables.h"
#include "platform/paths.h"

namespace vks::gui {

DialogState& dialogState() {
    // One for the process: the values outlive a run, except the flags.
    static DialogState state;
    return state;
}

namespace {

// These are the bits of DialogState::flags that askFile, choose and moveCurrentFolder test.
constexpr quint32 kOverwritePrompt = 2;
constexpr quint32 kKeepFolder = 8;
constexpr quint32 kMultiSelect = 512;
constexpr quint32 kFileMustExist = 4096;

// Option words joined with "＋" combine bit by bit: a word given twice does
// not carry into another option. A word of the table may stand for a
// negative 16-bit number (読み取り専用無効): it is the bit itself.
quint32 optionFlags(VKS& e, int table, const QString& raw) {
    quint32 flags = 0;
    QString rest = raw;
    rest.replace(QStringLiteral("＋"), QStringLiteral("+"));
    QStringList parts;
    qsizetype from = 0;
    // From the slicing below, a result is the position just after a "+", and a result of 0 or less
    // ends the loop. In "A+B" the "+" at index 1 gives 2, so the parts are "A" (mid(0, 1)) and
    // then "B".
    for (qsizetype at = findFirstOutside(rest, u"+", kOperatorBrackets); at > 0;
         at = findFirstOutside(rest, u"+", kOperatorBrackets, at)) {
        parts.append(rest.mid(from, at - 1 - from));
        from = at;
    }
    parts.append(rest.mid(from));
    for (const QString& part : parts) {
        if (trimSpaces(part).isEmpty()) continue;
        // Each part is evaluated against the given table and converted to a number.
        qint64 n = qint64(toNumber(e.evalWithTable(table, trimSpaces(part))));
        // -1 becomes 0xFFFF and -32768 becomes 0x8000. Numbers below -32768 keep their value
        // before the cast.
        if (n < 0 && n >= -32768) n &= 0xFFFF;
        flags |= quint32(n);
    }
    return flags;
}

// An empty path stays empty. A relative path is resolved against the current folder and then
// cleaned.
QString absolutePath(const QString& typed) {
    const QString native = toNativePath(typed);
    if (native.isEmpty()) return native;
    return QDir::cleanPath(QFileInfo(native).isAbsolute() ? native : QDir::current().absoluteFilePath(native));
}

QString withSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// "name,size,太字,斜体,下線,取り消し線" as typed for the font dialog.
void readFontAnswer(const QString& answer, DialogState& s) {
    // Nonblank first part replaces the font name. The first numeric part after it sets the size
    // and clears all four styles, so only style words that come later stay on. ",10,斜体" keeps the
    // name, gives size 10 and turns on only 斜体.
    const QStringList parts = splitList(answer);
    if (parts.isEmpty()) return;
    if (!trimSpaces(parts[0]).isEmpty()) s.fontName = trimSpaces(parts[0]);
    bool sized = false;
    for (int i = 1; i < parts.size(); ++i) {
        const QString p = trimSpaces(parts[i]);
        if (!sized && isNumeric(p)) {
            s.fontSize = toNumber(p);
            sized = true;
            s.fontBold = s.fontItalic = s.fontUnderline = s.fontStrike = false;
        } else if (p == u"太字") s.fontBold = true;
        else if (p == u"斜体") s.fontItalic = true;
        else if (p == u"下線") s.fontUnderline = true;
        else if (p == u"取り消し線") s.fontStrike = true;
    }
}

}  // namespace

bool DialogRunner::show(DialogRequest& r) {
    // The current window is set as the owner before the backend shows the dialog.
    r.owner = g_.currentWindow();
    return g_.backend().showDialog(r);
}

// A file for the open and save dialogs, asked again while a typed answer
// cannot be taken (a file that must exist and does not; an answer "no" to
// overwriting).
bool DialogRunner::askFile(bool save, const QString& title) {
    DialogState& s = dialogState();
    // After 100 refused answers the dialog gives up and returns false.
    for (int tries = 0; tries < 100; ++tries) {
        DialogRequest r;
        r.kind = save ? DialogKind::Save : DialogKind::Open;
        r.title = title.isEmpty() ? (save ? QStringLiteral("名前を付けて保存") : QStringLiteral("開く")) : title;
        r.flags = s.flags;
        r.filter = s.filter;
        r.fileName = s.fileName;
        r.folder = QDir::currentPath();
        if (!show(r)) return false;
        // An answer picked in the dialog, rather than typed, is taken as it is; an empty file name
        // counts as cancelled.
        if (!r.typed) {
            s.fileName = r.fileName;
            return !r.fileName.isEmpty();
        }
        // An empty typed answer falls back to the file name set before.
        QString answer = r.answer.isEmpty() ? s.fileName : r.answer;
        if (answer.isEmpty()) return false;
        QStringList files;
        if (s.flags & kMultiSelect) {
            for (const QString& f : splitList(answer)) files.append(absolutePath(unescapeListItem(trimSpaces(f))));
        } else {
            files.append(absolutePath(answer));
        }
        // An open dialog with no flags set also requires the file to exist; a save dialog never
        // does.
        const bool mustExist = !save && (s.flags == 0 || (s.flags & kFileMustExist));
        QString problem;
        for (const QString& f : files) {
            // When several files are missing, the message names the last one.
            if (mustExist && !QFileInfo(f).isFile()) problem = QStringLiteral("「%1」は、見つかりません。").arg(f);
        }
        if (!problem.isEmpty()) {
            g_.engine().ui->messageBox(problem, r.title, 48);
            continue;
        }
        // Only the first file is checked for overwriting.
        if (save && (s.flags & kOverwritePrompt) && QFileInfo(files.front()).exists()) {
            const int answerButton = g_.engine().ui->messageBox(
                QStringLiteral("「%1」は既に存在します。\n上書きしますか？").arg(files.front()), r.title, 4 + 48);
            // Any button other than yes asks for a file again.
            if (answerButton != ButtonYes) continue;
        }
        QStringList items;
        for (const QString& f : files) items.append(escapeListItem(f));
        // A single file is stored plain. Several are stored as an escaped comma list, which
        // moveCurrentFolder unpacks.
        s.fileName = files.size() == 1 ? files.front() : items.join(u',');
        return true;
    }
    return false;
}

void DialogRunner::moveCurrentFolder() {
    DialogState& s = dialogState();
    if (s.flags & kKeepFolder) return;
    // When several files are chosen, the folder of the first one becomes current.
    const QString first = (s.flags & kMultiSelect) ? unescapeListItem(splitList(s.fileName).value(0)) : s.fileName;
    const QString folder = QFileInfo(first).absolutePath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) QDir::setCurrent(folder);
}

bool DialogRunner::choose(const QString& word) {
    DialogState& s = dialogState();
    // cancel is cleared on every call and set at the end to the opposite of the result, so it
    // reflects only the latest dialog.
    s.cancel = false;
    bool ok = false;
    if (word == u"開くファイル" || word == u"保存するファイル") {
        const bool save = word == u"保存するファイル";
        // A save dialog always prompts before overwriting, whatever flags were set.
        if (save) s.flags |= kOverwritePrompt;
        ok = askFile(save, s.title);
        // A cancelled or refused file dialog clears the file name.
        if (ok) moveCurrentFolder();
        else s.fileName.clear();
    } else if (word == u"フォルダ") {
        DialogRequest r;
        r.kind = DialogKind::Folder;
        r.title = QStringLiteral("フォルダを選択してください。");
        r.flags = s.flags;
        // The folder dialog starts at the stored file name, or at the current folder when there is
        // none.
        r.folder = s.fileName.isEmpty() ? QDir::currentPath() : toNativePath(s.fileName);
        r.fileName = r.folder;
        ok = show(r);
        // An empty typed answer means the starting folder.
        QString chosen = r.typed ? absolutePath(r.answer.isEmpty() ? r.folder : r.answer) : r.fileName;
        if (ok && r.typed && !QFileInfo(chosen).isDir()) {
            g_.engine().ui->messageBox(QStringLiteral("「%1」は、見つかりません。").arg(chosen), r.title, 48);
            ok = false;
        }
        // The result always ends in "/". It is empty when the dialog is cancelled or the typed
        // folder does not exist.
        s.fileName = ok && !chosen.isEmpty() ? withSlash(chosen) : QString();
        ok = ok && !chosen.isEmpty();
    } else if (word == u"色") {
        DialogRequest r;
        r.kind = DialogKind::Color;
        r.title = QStringLiteral("色の設定");
        r.flags = s.flags;
        r.color = s.color;
        r.customColors = s.customColors;
        ok = show(r);
        if (ok) {
            if (r.typed) {
                // An empty typed answer keeps the previous color.
                if (!r.answer.isEmpty()) s.color = colorOfValue(r.answer);
            } else {
                s.color = r.color;
                s.customColors = r.customColors;
            }
        } else {
            // Cancelling the color dialog resets the color to 0.
            s.color = 0;
        }
    } else if (word == u"フォント") {
        DialogRequest r;
        r.kind = DialogKind::Font;
        r.title = QStringLiteral("フォント");
        r.flags = s.flags;
        const ObjId w = g_.currentWindow();
        // An empty name or a size of 0 or less is taken from the current window's font.
        r.fontName = s.fontName.isEmpty() ? g_.backend().get(w, Prop::FontName).toString() : s.fontName;
        r.fontSize = s.fontSize > 0 ? s.fontSize : g_.backend().get(w, Prop::FontSize).toDouble();
        r.bold = s.fontBold;
        r.italic = s.fontItalic;
        r.underline = s.fontUnderline;
        r.strike = s.fontStrike;
        r.color = s.color;
        ok = show(r);
        if (ok && r.typed) {
            // Gaps are filled from the dialog's own values first, then the typed answer overrides
            // them.
            if (s.fontName.isEmpty()) s.fontName = r.fontName;
            if (s.fontSize <= 0) s.fontSize = r.fontSize;
            readFontAnswer(r.answer, s);
        } else if (ok) {
            s.fontName = r.fontName;
            // A size picked in the dialog is rounded to a whole number.
            s.fontSize = qRound(r.fontSize);
            s.fontBold = r.bold;
            s.fontItalic = r.italic;
            s.fontUnderline = r.underline;
            s.fontStrike = r.strike;
        }
    } else if (word == u"ページ設定") {
        ok = pageSetup();
    } else {
        // For an unknown word, cancel is left false by the reset above and the flags are cleared.
        g_.engine().reportError(106, Icon::Warning, word);
        s.flags = 0;
        return false;
    }
    s.cancel = !ok;
    // The flags are cleared after every dialog, so options set before 選択 apply to one dialog only.
    s.flags = 0;
    return ok;
}

// ---------------------------------------------------------------- the dialog object's words

std::optional<QString> readDialogWord(GuiObjects&, const QString& w) {
    const DialogState& s = dialogState();
    if (w == u"ファイル名" || w == u"フォルダ名") return s.fileName;
    if (w == u"フィルタ") return s.filter;
    if (w == u"タイトル") return s.title;
    // The three settings words and フラグ all read the same shared flags.
    if (w == u"色の詳細設定" || w == u"フォントの詳細設定" || w == u"ファイルの詳細設定" || w == u"フラグ")
        return QString::number(s.flags);
    if (w == u"キャンセル") return yesNoText(s.cancel);
    if (w == u"色") return colorToText(s.color);
    if (w == u"フォント名") return s.fontName;
    if (w == u"フォントサイズ") return formatNumber(s.fontSize);
    if (w == u"太字") return yesNoText(s.fontBold);
    if (w == u"斜体") return yesNoText(s.fontItalic);
    if (w == u"下線") return yesNoText(s.fontUnderline);
    if (w == u"取り消し線") return yesNoText(s.fontStrike);
    return std::nullopt;
}

bool setDialogWord(GuiObjects& g, const QString& w, const SetValue& v) {
    DialogState& s = dialogState();
    if (w == u"ファイル名" || w == u"フォルダ名") s.fileName = v.value;
    else if (w == u"フィルタ") s.filter = v.value;
    else if (w == u"タイトル") s.title = v.value;
    else if (w == u"色の詳細設定") s.flags = optionFlags(g.engine(), 208, v.raw);
    else if (w == u"フォントの詳細設定") s.flags = optionFlags(g.engine(), 209, v.raw);
    else if (w == u"ファイルの詳細設定") s.flags = optionFlags(g.engine(), 210, v.raw);
    else if (w == u"フラグ") s.flags = quint32(qint64(v.number));
    else if (w == u"色") s.color = colorOf(g.engine(), v.raw);
    else if (w == u"フォント名") s.fontName = v.value;
    else if (w == u"フォントサイズ") s.fontSize = v.whole();
    else if (w == u"太字") s.fontBold = v.on();
    else if (w == u"斜体") s.fontItalic = v.on();
    else if (w == u"下線") s.fontUnderline = v.on();
    else if (w == u"取り消し線") s.fontStrike = v.on();
    else return false;
    return true;
}

namespace {

// 選択: 開くファイル, 保存するファイル, フォルダ, 色, フォント or ページ設定.
void commandChoose(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = guiObjects(e);
    if (!g) return;
    // The word may be written with or without 「」; with no GUI objects the command does nothing.
    const QString word = stripPair(trimSpaces(c.statement.arg1), u'「', u'」');
    DialogRunner(*g).choose(word);
}
VKS_COMMAND(15, commandChoose);

}  // namespace

}  // namespace vks::gui
