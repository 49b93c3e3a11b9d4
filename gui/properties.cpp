// "OBJECT の WORD": the single entry for property reads and sets, the
// dispatch by kind, and the words every control understands.
#include <algorithm>
#include <cmath>

#include "engine/host/engine_host.h"
#include "engine/media_group.h"
#include "engine/vks.h"
#include "media/drawing.h"
#include "gui/dialogs.h"
#include "gui/extended_words.h"
#include "gui/kinds.h"
#include "gui/own_control_words.h"
#include "gui/property_store.h"
#include "gui/property_words.h"
#include "language/brackets.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/resources.h"

namespace vks::gui {
namespace {

// Value word that centres the object instead of giving coordinates.
const QString kCentre = QStringLiteral("中央");
// Full-width comma that joins the two numbers of a position or size, both in read results such as
// "10，20" and in assigned values.
const QString kPair = QStringLiteral("，");

// Owners of property words outside the object model (media, menus, the tray,
// the host). Their words are not handled here.
bool otherOwner(const QString& head) {
    // Also lists メニュー, タスクトレイ and 呼び出し元, but objectProperty handles those heads before calling
    // this, so in practice only the media names reach the media group.
    static const QString owners[] = {
        QStringLiteral("メディア"), QStringLiteral("ＭＩＤＩ"), QStringLiteral("MIDI"), QStringLiteral("ＣＤ"),
        QStringLiteral("CD"),       QStringLiteral("ＭＰ３"),   QStringLiteral("MP3"),  QStringLiteral("ビデオ"),
        QStringLiteral("動画"),     QStringLiteral("メニュー"), QStringLiteral("タスクトレイ"),
        QStringLiteral("呼び出し元"),
    };
    for (const QString& o : owners) {
        if (head == o) return true;
    }
    return false;
}

// Values of 配置 in index order, from 0 (なし) to 4 (右側). setCommon maps a word to its index, and
// indexWordOr maps an index back to its word.
const QStringList& dockWords() {
    static const QStringList words = {QStringLiteral("なし"), QStringLiteral("上側"), QStringLiteral("下側"),
                                      QStringLiteral("左側"), QStringLiteral("右側")};
    return words;
}

// Kinds whose 内容 is the selected item rather than a text property.
bool isList(Kind k) { return k == Kind::List || k == Kind::Combo || k == Kind::EditCombo; }

}  // namespace

// Yes/no properties read as "1" or "0".
QString yesNoText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

int SetValue::whole() const { return toInt32(number); }

// r_ binds to the object's record, so the id must be alive when this is constructed; getProperty
// and setProperty check alive() first.
PropertyWords::PropertyWords(GuiObjects& objects, ObjId id)
    : o_(objects), b_(objects.backend()), e_(objects.engine()), id_(id), r_(*objects.record(id)) {}

QVariant PropertyWords::get(Prop p) const { return b_.get(id_, p); }
// Returns false without calling the backend when the kind lacks the property. The many set() calls
// in setCommon therefore do nothing on kinds without that property.
bool PropertyWords::set(Prop p, const QVariant& value) { return has(p) && b_.set(id_, p, value); }
bool PropertyWords::has(Prop p) const { return supports(r_.kind, p); }
// These three helpers give nullopt when the kind lacks the property, and readCommon passes that up
// as "not a word of this object".
std::optional<QString> PropertyWords::yesNo(Prop p) const { return has(p) ? std::optional<QString>(yesNoText(get(p).toBool())) : std::nullopt; }
std::optional<QString> PropertyWords::colorText(Prop p) const { return has(p) ? std::optional<QString>(colorToText(get(p).toInt())) : std::nullopt; }
std::optional<QString> PropertyWords::number(Prop p) const { return has(p) ? std::optional<QString>(formatNumber(get(p).toDouble())) : std::nullopt; }

// Units per pixel for the container's ScaleMode. Any other mode, including the default 3, gives
// unit 1. Example: under mode 2 a 40-pixel width reads as 30.
double PropertyWords::unitOf(ObjId container) const {
    switch (b_.get(container, Prop::ScaleMode).toInt()) {
    case 2: return 0.75;
    case 6: return 25.4 / 96;
    case 7: return 2.54 / 96;
    default: return 1;
    }
}

// When findOutside reports a full-width comma outside brackets in the raw text, the engine splits
// that text into two evaluated arguments. Otherwise the already evaluated value is split as a
// list. Fails with fewer than two pieces, or when a number falls outside roughly the 16-bit range,
// e.g. 40000.
bool PropertyWords::twoNumbers(const SetValue& v, double* a, double* b) {
    QStringList pieces;
    if (findOutside(v.raw, kPair) > 0) pieces = e_.splitFuncArgs(v.raw, true, 2);
    else pieces = splitList(v.value);
    if (pieces.size() < 2) return false;
    *a = toNumber(pieces[0]);
    *b = toNumber(pieces[1]);
    auto fits = [](double x) { return x >= -32768.5 && x < 32767.5; };
    return fits(*a) && fits(*b);
}

void PropertyWords::centre(bool horizontal, bool vertical) {
    // Centred in the area that holds the object (the window's inner area, or a frame).
    Rect g = b_.geometry(id_);
    // An object without a container is centred in the current window. Only a window uses its
    // client area; a frame uses its whole geometry.
    const ObjId holder = r_.container ? r_.container : o_.currentWindow();
    const QSize area = o_.record(holder) && o_.record(holder)->kind == Kind::Window
                           ? b_.clientSize(holder)
                           : QSize(b_.geometry(holder).w, b_.geometry(holder).h);
    // Coordinates are relative to the holder: an area 400 wide and an object 100 wide give x 150.
    if (horizontal) g.x = (area.width() - g.w) / 2;
    if (vertical) g.y = (area.height() - g.h) / 2;
    b_.setGeometry(id_, g);
}

QString PropertyWords::listText() const {
    // An editable combo keeps free text, so its text is read. Other lists read the selected item,
    // or an empty string when ListIndex is -1 or out of range.
    if (r_.kind == Kind::EditCombo) return get(Prop::Text).toString();
    const int index = get(Prop::ListIndex).toInt();
    const QStringList items = b_.items(id_);
    return index >= 0 && index < items.size() ? items[index] : QString();
}

void PropertyWords::showOwnWindow() {
    // A control shown on the hidden main window shows the main window too.
    if (r_.window == o_.mainWindow() && r_.kind != Kind::Window && !b_.get(r_.window, Prop::Visible).toBool())
        b_.set(r_.window, Prop::Visible, true);
}

// ---------------------------------------------------------------- common words

std::optional<QString> PropertyWords::readCommon(const QString& w) {
    // Geometry is stored in pixels and shown in the container's units. With unit 1 the pixel count
    // is formatted unchanged.
    const double unit = unitOf(r_.container);
    auto scaled = [unit](int px) { return formatNumber(unit == 1 ? px : px * unit); };
    if (w == u"位置" || w == u"大きさ" || w == u"横" || w == u"縦" || w == u"幅" || w == u"高さ") {
        // Timers, and plugin objects that host no plugin, have no geometry words, so the read
        // falls through as unknown.
        if (r_.kind == Kind::Timer || (r_.kind == Kind::Plugin && !r_.hostsPlugin)) return std::nullopt;
        const Rect g = b_.geometry(id_);
        // A pair reads like "10，20", in container units.
        if (w == u"位置") return scaled(g.x) + kPair + scaled(g.y);
        if (w == u"大きさ") return scaled(g.w) + kPair + scaled(g.h);
        if (w == u"横") return scaled(g.x);
        if (w == u"縦") return scaled(g.y);
        if (w == u"幅") return scaled(g.w);
        return scaled(g.h);
    }
    if (w == u"名前") return has(Prop::Caption) ? std::optional<QString>(get(Prop::Caption).toString()) : std::nullopt;
    if (w == u"内容") {
        if (isList(r_.kind)) return listText();
        if (has(Prop::Text)) return get(Prop::Text).toString();
        return has(Prop::Caption) ? std::optional<QString>(get(Prop::Caption).toString()) : std::nullopt;
    }
    if (w == u"表示") return yesNo(Prop::Visible);
    if (w == u"有効") return yesNo(Prop::Enabled);
    if (w == u"色") return colorText(Prop::ForeColor);
    if (w == u"背景") return colorText(Prop::BackColor);
    if (w == u"透明色") return colorText(Prop::MaskColor);
    if (w == u"マウスカーソル") {
        if (!has(Prop::Cursor)) return std::nullopt;
        const int n = get(Prop::Cursor).toInt();
        // Cursor 99 marks a cursor loaded from a file, so its file name is read instead of the
        // number.
        return n == 99 ? get(Prop::CursorFile).toString() : QString::number(n);
    }
    if (w == u"絵") return has(Prop::Picture) ? std::optional<QString>(get(Prop::Picture).toString()) : std::nullopt;
    if (w == u"イメージ") {
        return has(Prop::AutoRedraw) ? std::optional<QString>(QString::number(GuiObjects::handleOf(id_) + 2)) : std::nullopt;
    }
    if (w == u"タブインデックス") return number(Prop::TabIndex);
    if (w == u"フォント名") return has(Prop::FontName) ? std::optional<QString>(get(Prop::FontName).toString()) : std::nullopt;
    if (w == u"フォントサイズ") return number(Prop::FontSize);
    if (w == u"太字") return yesNo(Prop::Bold);
    if (w == u"斜体") return yesNo(Prop::Italic);
    if (w == u"下線") return yesNo(Prop::Underline);
    if (w == u"ヒント") return has(Prop::ToolTip) ? std::optional<QString>(get(Prop::ToolTip).toString()) : std::nullopt;
    if (w == u"ドラッグ＆ドロップ") return number(Prop::AcceptDrops);
    if (w == u"配置") return has(Prop::Dock) ? std::optional<QString>(indexWordOr(get(Prop::Dock).toInt())) : std::nullopt;
    // A window answers its window name; any other object answers the tag that 情報 stores in
    // setCommon.
    if (w == u"情報") return r_.kind == Kind::Window ? r_.windowName : r_.tag;
    const KindInfo* info = kindInfo(r_.kind);
    const bool windowed = r_.kind == Kind::Window || (info && info->windowed);
    // Only windows and windowed kinds have handles; other kinds read these words as unknown.
    if (w == u"ハンドル") return windowed ? std::optional<QString>(QString::number(GuiObjects::handleOf(id_))) : std::nullopt;
    if (w == u"ＤＣハンドル" || w == u"コンテキストハンドル")
        return windowed ? std::optional<QString>(QString::number(GuiObjects::handleOf(id_) + 1)) : std::nullopt;
    if (w == u"オブジェクト名") return o_.objectScriptName(id_);
    if (w == u"オブジェクト数") return o_.objectCount(id_);
    if (w == u"オブジェクト番号") return QString::number(r_.number);
    // An empty word reads as 内容, matching setCommon, where an empty word assigns the content.
    if (w.isEmpty()) return readCommon(QStringLiteral("内容"));
    return std::nullopt;
}

// Returns true for every word it recognises, even when the value is rejected and nothing changes,
// so no error message follows. It returns false only for words it does not know, which lets the
// caller try the kind's own words or report error 102.
bool PropertyWords::setCommon(const QString& w, const SetValue& v) {
    const double unit = unitOf(r_.container);
    // Converts container units back to rounded pixels: under unit 0.75, 30 becomes 40.
    auto px = [unit](double units) { return int(std::lround(units / unit)); };
    if (w == u"位置" || w == u"大きさ") {
        // Accepted silently for kinds without geometry.
        if (r_.kind == Kind::Timer || (r_.kind == Kind::Plugin && !r_.hostsPlugin)) return true;
        if (w == u"位置" && v.value == kCentre) {
            centre(true, true);
            return true;
        }
        double a = 0, b = 0;
        // A malformed pair is accepted with no change and no message.
        if (!twoNumbers(v, &a, &b)) return true;
        Rect g = b_.geometry(id_);
        if (w == u"位置") {
            g.x = px(a);
            g.y = px(b);
        } else {
            // Negative sizes are ignored; negative positions are allowed.
            if (a < 0 || b < 0) return true;
            g.w = px(a);
            g.h = px(b);
        }
        b_.setGeometry(id_, g);
        return true;
    }
    if (w == u"横" || w == u"縦" || w == u"幅" || w == u"高さ") {
        if (r_.kind == Kind::Timer || (r_.kind == Kind::Plugin && !r_.hostsPlugin)) return true;
        const bool horizontal = w == u"横";
        // 中央 centres along the named axis only. For 幅 and 高さ it is treated as a number.
        if ((horizontal || w == u"縦") && v.value == kCentre) {
            centre(horizontal, !horizontal);
            return true;
        }
        // The bound is checked in container units, before conversion to pixels.
        if (std::fabs(v.number) > 32767) return true;
        Rect g = b_.geometry(id_);
        const int n = px(v.number);
        if (horizontal) g.x = n;
        else if (w == u"縦") g.y = n;
        else if (n < 0) return true;
        else if (w == u"幅") g.w = n;
        else g.h = n;
        b_.setGeometry(id_, g);
        return true;
    }
    if (w == u"名前") {
        set(Prop::Caption, v.value);
        return true;
    }
    if (w == u"内容" || w.isEmpty()) {
        // Single-line text boxes reject more than 65535 characters with an error message; other
        // kinds have no such limit here.
        if (r_.kind == Kind::Text && v.value.size() > 65535) {
            e_.reportError(QStringLiteral("64KB以上の内容は代入できません"), Icon::Error);
            return true;
        }
        if (r_.kind == Kind::List || r_.kind == Kind::Combo) {
            // A value that is not among the items leaves the selection as it was.
            const int index = b_.items(id_).indexOf(v.value);
            if (index >= 0) set(Prop::ListIndex, index);
        } else if (has(Prop::Text)) {
            set(Prop::Text, v.value);
        } else {
            set(Prop::Caption, v.value);
        }
        return true;
    }
    if (w == u"表示") {
        set(Prop::Visible, v.on());
        // Showing a control may also show the hidden main window that holds it.
        if (v.on()) showOwnWindow();
        return true;
    }
    if (w == u"有効") {
        set(Prop::Enabled, v.on());
        return true;
    }
    if (w == u"色") {
        set(Prop::ForeColor, colorOf(e_, v.raw));
        return true;
    }
    if (w == u"背景") {
        const qint32 c = colorOf(e_, v.raw);
        // A button switches to graphical style before it takes a back colour.
        if (r_.kind == Kind::Button) set(Prop::Graphical, true);
        set(Prop::BackColor, c);
        return true;
    }
    if (w == u"透明色") {
        set(Prop::MaskColor, colorOf(e_, v.raw));
        return true;
    }
    if (w == u"塗りつぶし色") {
        set(Prop::FillColor, colorOf(e_, v.raw));
        return true;
    }
    if (w == u"マウスカーソル") {
        int n = v.whole();
        // When the value gives 0, including non-numeric text, it is looked up in resource table
        // 207 as a named cursor.
        if (n == 0 && tableHas(207, v.value)) n = toInt32(toNumber(tableValue(207, v.value)));
        // Failing that, text longer than three characters is taken as a cursor file, and cursor 99
        // records that a file is in use, matching readCommon. If the kind lacks CursorFile, the
        // cursor is left unchanged.
        if (n == 0 && !tableHas(207, v.value) && v.value.size() > 3) {
            if (!set(Prop::CursorFile, v.value)) return true;
            n = 99;
        }
        set(Prop::Cursor, n);
        return true;
    }
    if (w == u"絵") {
        // A button is graphical exactly while it has a picture.
        if (r_.kind == Kind::Button) set(Prop::Graphical, !v.value.isEmpty());
        set(Prop::Picture, v.value);
        // Also passes the new picture to the drawing layer, after the property is stored.
        draw::pictureAssigned(o_.engine(), id_, v.value);
        return true;
    }
    if (w == u"タブインデックス") {
        set(Prop::TabIndex, v.whole());
        return true;
    }
    if (w == u"タブ移動") {
        set(Prop::TabStop, v.on());
        return true;
    }
    if (w == u"フォント名") {
        set(Prop::FontName, v.value);
        return true;
    }
    if (w == u"フォントサイズ") {
        // Zero and negative sizes are ignored.
        if (v.number > 0) set(Prop::FontSize, v.number);
        return true;
    }
    if (w == u"文字セット") {
        set(Prop::FontCharset, v.whole());
        return true;
    }
    if (w == u"太字" || w == u"斜体" || w == u"下線" || w == u"取り消し線") {
        set(w == u"太字" ? Prop::Bold : w == u"斜体" ? Prop::Italic : w == u"下線" ? Prop::Underline : Prop::Strike,
            v.on());
        return true;
    }
    if (w == u"ヒント") {
        set(Prop::ToolTip, v.value);
        return true;
    }
    if (w == u"階層") {
        // 0 brings the object to the front and 1 sends it to the back; other values do nothing.
        if (v.whole() == 0) b_.raise(id_);
        else if (v.whole() == 1) b_.lower(id_);
        return true;
    }
    if (w == u"ドラッグ＆ドロップ") {
        set(Prop::AcceptDrops, v.whole());
        return true;
    }
    if (w == u"配置") {
        const int index = dockWords().indexOf(v.value);
        set(Prop::Dock, index >= 0 ? index : v.whole());
        return true;
    }
    if (w == u"情報") {
        // Stored in the record rather than the backend, so every kind accepts it.
        r_.tag = v.value;
        return true;
    }
    return false;
}

// Inverse of the dockWords lookup; an index outside 0..4 reads as its number.
QString PropertyWords::indexWordOr(int index) {
    return index >= 0 && index < dockWords().size() ? dockWords()[index] : QString::number(index);
}

// ---------------------------------------------------------------- dispatch

std::optional<QString> GuiObjects::getProperty(ObjId id, const QString& name, const QString& word, bool quiet) {
    // A dead object reports error 104, unless quiet, and reads as an empty string rather than
    // nullopt, so the caller sees a value instead of an unknown word.
    if (!alive(id)) {
        if (!quiet) e_.reportError(104, Icon::Information, name);
        return QString();
    }
    PropertyWords words(*this, id);
    const Kind kind = record(id)->kind;
    std::optional<QString> result;
    // Each branch tries the kind's own words, and most fall back to the common words.
    if (kind == Kind::Window) {
        result = words.readWindow(word);
        if (!result) result = words.readCommon(word);
    } else if (kind == Kind::Timer) {
        result = words.readControl(word);
    } else if (kind == Kind::Drive) {
        // A drive object's number holds its drive letter as a character code.
        result = readDriveWord(QChar(char16_t(record(id)->number)), word);
    } else if (kind == Kind::Dialog) {
        result = readDialogWord(*this, word);
    } else if (kind == Kind::Printer) {
        result = readPrinterWord(*this, word);
    } else if (hasControlItems(kind)) {
        // The control's own words first: some share a name with a common word.
        if (std::optional<QString> own = readExtended(*this, id, word, quiet)) return *own;
        result = words.readCommon(word);
        // A status bar reads an unknown word as no property without a message; a grid warns.
        if (!result && kind == Kind::StatusBar) return std::nullopt;
        if (!result && kind == Kind::Grid) {
            e_.reportError(102, Icon::Warning, word);
            return std::nullopt;
        }
    } else if (std::optional<QString> own = kind == Kind::RichText  ? readRichTextWord(*this, id, word)
                                            : kind == Kind::Browser ? readBrowserWord(*this, id, word)
                                                                    : std::nullopt) {
        result = *own;
    } else {
        result = words.readCommon(word);
        if (!result) result = words.readControl(word);
    }
    // Error 102 is reported only for an explicitly named object, when not quiet, and while the
    // current window is visible.
    if (!result && !name.isEmpty() && !quiet && backend_->get(currentWindow(), Prop::Visible).toBool())
        e_.reportError(102, Icon::Information, word);
    return result;
}

void GuiObjects::setProperty(ObjId id, const QString& word, const QString& raw, const QString& value, double number) {
    if (!alive(id)) return;
    PropertyWords words(*this, id);
    // Every handler receives the raw text, the evaluated value and the number together.
    const SetValue v{raw, value, number};
    const Kind kind = record(id)->kind;
    bool handled = false;
    // Each || chain stops at the first handler that recognises the word.
    if (kind == Kind::Window) handled = words.setWindow(word, v) || words.setCommon(word, v);
    else if (kind == Kind::Timer) handled = words.setControl(word, v);
    // A drive's label cannot be changed from here; every other drive word is read only.
    else if (kind == Kind::Drive) handled = tableValue(105, word) == u"VolumeName" || word == u"VolumeName";
    else if (kind == Kind::Dialog) handled = setDialogWord(*this, word, v);
    else if (kind == Kind::Printer) handled = setPrinterWord(*this, word, v);
    else if (hasControlItems(kind))
        handled = setExtended(*this, id, word, v) || words.setCommon(word, v) || kind == Kind::StatusBar;
    else if (kind == Kind::RichText && setRichTextWord(*this, id, word, v)) handled = true;
    else if (kind == Kind::Browser && setBrowserWord(*this, id, word, v)) handled = true;
    else handled = words.setCommon(word, v) || words.setControl(word, v);
    // A status bar counts every word as handled, so it never reaches this message. The message
    // joins the object's script name and the word with の.
    if (!handled) e_.reportError(102, Icon::Information, objectScriptName(id) + u'の' + word, word);
}

// Returns 0 when the text holds no の. Otherwise it returns the position just after the chosen の
// and fills head with the trimmed text before it and rest with the trimmed text after it. Example:
// "ボタン1の内容" gives 5, head ボタン1 and rest 内容.
qsizetype GuiObjects::splitAtNo(const QString& text, QString* head, QString* rest) {
    // Most texts asked about (procedure calls, plain values) hold no "の" at all.
    if (std::find(text.cbegin(), text.cend(), u'の') == text.cend()) return 0;
    qsizetype no = findFirstOutside(text, u"の", kListBrackets, 1);
    // このボタンの内容, そのテキストの選択: after a pronoun (こ, そ) the
    // object's description runs to the next "の".
    if (no == 2 && (text[0] == u'こ' || text[0] == u'そ')) {
        // In このボタンの内容 the first の comes right after the pronoun (no is 2), so the search resumes
        // from there and the head becomes このボタン.
        no = findFirstOutside(text, u"の", kListBrackets, no);
    }
    // A result that is not positive leaves head and rest untouched.
    if (no > 0) {
        *head = trimSpaces(text.left(no - 1));
        *rest = trimSpaces(text.mid(no));
    }
    return no;
}

// Both reads and writes enter here. For a read, nullopt means the object or word is unknown. A
// write returns an empty string, or nullopt when no topic object exists or no media group is
// present.
std::optional<QString> GuiObjects::objectProperty(bool read, const QString& text, const QString& value, bool quiet) {
    QString head, word;
    const qsizetype no = splitAtNo(text, &head, &word);
    ObjId id = 0;
    // Without の the whole text is a word of the topic object, named as it was last named.
    if (no == 0) {
        id = topicObject();
        if (!id) return std::nullopt;
        word = trimSpaces(text);
        head = lastObjectName_;
    } else {
        if (head == u"メニュー") {
            const QString answer = menuProperty(read, word, value, quiet);
            return read ? answer : QString();
        }
        if (head == u"タスクトレイ") {
            const QString answer = trayProperty(read, word, value, quiet);
            return read ? answer : QString();
        }
        // A plugin that claims the head answers the request.
        if (QString answer; pluginProperty(read, head, word, value, quiet, &answer)) return read ? answer : QString();
        if (head == u"呼び出し元") {
            // The host answers; without one every read is empty and every value dropped.
            EngineHost* host = e_.host;
            if (read) return host ? host->request(word) : QString();
            if (host) host->assign(word, value);
            return QString();
        }
        // The remaining media heads go to the media group, if one exists.
        if (otherOwner(head)) {
            if (!e_.media) return std::nullopt;
            return e_.media->property(e_, head, word, read, value);
        }
        // An unknown object reads as nullopt, while a write to it is dropped and returns an empty
        // string.
        id = findObject(head, quiet);
        if (!id) {
            if (read) return std::nullopt;
            return QString();
        }
        // Each later の is tried in turn. Every alive registered name before it replaces the
        // object, so the last match, the longest, wins. Example: for ウィンドウ0のボタン1の内容, no is 7, the
        // next の gives at 12 and before is ウィンドウ0のボタン1. If that name is not registered and the
        // object is the main window, text.mid(7, 4) = ボタン1 is tried instead.
        if (record(id)->kind == Kind::Window) {
            // ウィンドウ2のボタン1の内容: the longest registered name in front of a "の".
            for (qsizetype at = findFirstOutside(text, u"の", kListBrackets, no); at > 0;
                 at = findFirstOutside(text, u"の", kListBrackets, at)) {
                const QString before = trimSpaces(text.left(at - 1));
                ObjId inner = registry_.value(foldName(before));
                // The main window's objects carry no window part: ウィンドウ0のボタン1.
                if (!alive(inner) && id == mainWindow_)
                    inner = registry_.value(foldName(trimSpaces(text.mid(no, at - 1 - no))));
                // The chosen object becomes the last object, so a later text without の refers to
                // it.
                if (alive(inner)) {
                    id = inner;
                    head = before;
                    word = trimSpaces(text.mid(at));
                    setLastObject(inner);
                }
            }
        }
    }
    if (read) return getProperty(id, head, word, quiet);
    SetValue v;
    v.raw = value;
    // A value containing a full-width comma outside brackets is kept unevaluated for twoNumbers to
    // split, and its number stays at SetValue's default. Any other value is evaluated once and
    // also converted to a number.
    if (findOutside(value, kPair) > 0) {
        v.value = value;
    } else {
        v.value = e_.evalArg(value);
        v.number = toNumber(v.value);
    }
    setProperty(id, word, v.raw, v.value, v.number);
    return QString();
}

std::optional<QString> GuiObjects::readProperty(VKS&, const QString& text, bool quiet) {
    return objectProperty(true, text, QString(), quiet);
}

// Writes always pass quiet as false to objectProperty.
void GuiObjects::writeProperty(VKS&, const QString& text, const QString& rawValue) {
    objectProperty(false, text, rawValue, false);
}

}  // namespace vks::gui
