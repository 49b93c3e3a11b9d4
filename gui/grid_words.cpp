// Property words of grids (表): the current cell and its format, sizes, the
// selection, sorting, and the cells as tables of text.
#include <algorithm>
#include <optional>

#include "engine/vks.h"
#include "gui/extended_words.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/statement.h"

namespace vks::gui {
namespace {

QString num(double n) { return formatNumber(n); }
QString trueFalse(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// Two whole numbers from "a，b" (or a list value "a,b").
bool pairOf(VKS& e, const SetValue& v, int* a, int* b) {
    // The raw text is tried first and the evaluated value only when that gives fewer than two
    // parts. Only the first two parts are used: "3，4" gives a=3, b=4.
    QStringList parts = e.splitFuncArgs(v.raw, true, 2);
    if (parts.size() < 2) parts = splitList(v.value);
    if (parts.size() < 2) return false;
    *a = toInt32(toNumber(parts[0]));
    *b = toInt32(toNumber(parts[1]));
    return true;
}

// Generic order: numbers by value before texts, texts by character codes.
bool lessGeneric(const QString& a, const QString& b) {
    // A text that does not parse as a number, "" included, counts as text. So "9" < "10" by value,
    // "5" comes before "a", and "" comes before any other text.
    bool na = false, nb = false;
    const double x = a.toDouble(&na), y = b.toDouble(&nb);
    if (na && nb) return x < y;
    if (na != nb) return na;
    return a < b;
}

// Grids larger than this many cells are refused (message 999): a mistyped
// size must not take all memory.
constexpr qint64 kMostCells = 20'000'000;

// The product is taken in 64 bits, so int sizes cannot overflow it. For example, 5000 × 5000 =
// 25,000,000 is over the limit, is refused and is reported.
bool sizeAllowed(VKS& e, qint64 rows, qint64 cols) {
    if (rows >= 1 && cols >= 1 && rows * cols <= kMostCells) return true;
    e.reportError(999, Icon::Information, QStringLiteral("表のセルは %1 個までです。").arg(kMostCells));
    return false;
}

}  // namespace

// Out-of-range positions are clamped: on 10 columns, col 99 becomes 9 and -3 becomes 0. The
// selection anchor collapses onto the new current cell.
void setCurrentCell(GridData& g, int col, int row) {
    g.col = std::clamp(col, 0, g.cols - 1);
    g.row = std::clamp(row, 0, g.rows - 1);
    g.colSel = g.col;
    g.rowSel = g.row;
}

// Writes a table into the grid from (row, col) on, one line a row, growing
// it where the values do not fit.
void writeTable(GridData& g, int row, int col, const QString& table) {
    // Measured first, so that the grid grows once; then each line is cut and
    // written where it goes, without a copy of the whole table.
    const auto separator = [](QChar c) { return c == u',' || c == u'、' || c == u'，'; };
    // needCols starts at the current width, so the grid never narrows. A line's value count is its
    // separators plus one: "a,b、c" written from col 1 needs 4 columns.
    int lines = 0, needCols = g.cols;
    forEachTableLine(table, [&](QStringView line) {
        ++lines;
        if (line.isEmpty()) return;
        int values = 1;
        for (QChar c : line) values += separator(c);
        needCols = std::max(needCols, col + values);
    });
    // Both sizes only grow. The grid is resized once before any cell is written, so every setCell
    // below is in range.
    g.resize(std::max(g.rows, row + lines), needCols);
    int r = row;
    forEachTableLine(table, [&](QStringView line) {
        if (!line.isEmpty()) {
            int j = col;
            // An empty line writes nothing, but r still advances, so it keeps its row.
            forEachListItem(line, [&](QString item) { g.setCell(r, j++, std::move(item)); });
        }
        ++r;
    });
}

// With v null this reads and returns the value; with v set it writes and returns "". It returns
// nullopt when w is not a grid word.
std::optional<QString> gridWord(GuiObjects& o, ObjId id, ControlItems& items, const QString& w, const SetValue* v,
                                bool quiet) {
    VKS& e = o.engine();
    GridData& g = items.grid;
    Backend& b = o.backend();
    auto changed = [&](ItemChange c) { b.itemsChanged(id, c, 0); };
    // Looked up once, before dispatch, so the format words act on the cell that was current when
    // the word came in.
    CellFormat& f = g.formats[GridData::at(g.row, g.col)];
    auto formatFlag = [&](bool& flag) -> std::optional<QString> {
        if (!v) return trueFalse(flag);
        flag = v->on();
        changed(ItemChange::Changed);
        return QString();
    };
    // An empty word is the same as 内容, the current cell's text.
    if (w == u"内容" || w.isEmpty()) {
        if (!v) return g.cell(g.row, g.col);
        g.setCell(g.row, g.col, v->value);
        changed(ItemChange::Changed);
        return QString();
    }
    if (w == u"セルの位置") {
        int c = 0, r = 0;
        // A malformed pair leaves the position unchanged, but a set still returns "". A read gives
        // "col,row".
        if (v && pairOf(e, *v, &c, &r)) {
            setCurrentCell(g, c, r);
            changed(ItemChange::Selection);
        }
        return v ? QString() : num(g.col) + u',' + num(g.row);
    }
    if (w == u"セルの横" || w == u"セルの縦") {
        const bool across = w == u"セルの横";
        if (!v) return num(across ? g.col : g.row);
        if (across) setCurrentCell(g, v->whole(), g.row);
        else setCurrentCell(g, g.col, v->whole());
        changed(ItemChange::Selection);
        return QString();
    }
    if (w == u"セルの量") {
        // Both read and set use columns first: "5,3" means 5 columns and 3 rows. pairOf gives (c,
        // r) and resize takes (rows, cols).
        if (!v) return num(g.cols) + u',' + num(g.rows);
        int c = 0, r = 0;
        // Sizes below 1 are ignored silently; only the cell limit is reported.
        if (pairOf(e, *v, &c, &r) && c >= 1 && r >= 1 && sizeAllowed(e, r, c)) {
            g.resize(r, c);
            changed(ItemChange::Reset);
        }
        return QString();
    }
    if (w == u"セルの横の量" || w == u"セルの縦の量") {
        const bool across = w == u"セルの横の量";
        if (!v) return num(across ? g.cols : g.rows);
        // The limit is checked with the new count in its dimension and the current count in the
        // other.
        if (v->whole() >= 1 && sizeAllowed(e, across ? g.rows : v->whole(), across ? v->whole() : g.cols)) {
            if (across) g.resize(g.rows, v->whole());
            else g.resize(v->whole(), g.cols);
            changed(ItemChange::Reset);
        }
        return QString();
    }
    if (w == u"セルの幅" || w == u"セルの高さ") {
        // The current column's width, the current row's height.
        int& size = w == u"セルの幅" ? g.widths[g.col] : g.heights[g.row];
        if (!v) return num(size);
        // A negative size is ignored, but the change is still signalled.
        if (v->whole() >= 0) size = v->whole();
        changed(ItemChange::Settings);
        return QString();
    }
    if (w == u"全セルの幅" || w == u"全セルの高さ") {
        QVector<int>& sizes = w == u"全セルの幅" ? g.widths : g.heights;
        // Reads give the first entry; value(0) gives 0 when the vector is empty.
        if (!v) return num(sizes.value(0));
        if (v->whole() >= 0) std::fill(sizes.begin(), sizes.end(), v->whole());
        changed(ItemChange::Settings);
        return QString();
    }
    if (w == u"セルの文字位置") {
        // A negative align means unset and reads as 9.
        if (!v) return num(f.align < 0 ? 9 : f.align);
        f.align = v->whole();
        changed(ItemChange::Changed);
        return QString();
    }
    if (w == u"セルの背景色" || w == u"セルの文字色") {
        qint32& colour = w == u"セルの背景色" ? f.back : f.fore;
        // An unset (negative) colour reads as white for the background and black for the text.
        if (!v) return colorToText(colour >= 0 ? colour : w == u"セルの背景色" ? 0xFFFFFF : 0);
        colour = colorOf(e, v->raw);
        changed(ItemChange::Changed);
        return QString();
    }
    if (w == u"セルの太字") return formatFlag(f.bold);
    if (w == u"セルの斜体") return formatFlag(f.italic);
    if (w == u"セルの下線") return formatFlag(f.underline);
    if (w == u"セルのフォント名") {
        // With no font of its own, the cell reads as the control's font.
        if (!v) return f.font.isEmpty() ? b.get(id, Prop::FontName).toString() : f.font;
        f.font = v->value;
        changed(ItemChange::Changed);
        return QString();
    }
    if (w == u"セルのフォントサイズ") {
        if (!v) return num(f.size > 0 ? f.size : b.get(id, Prop::FontSize).toDouble());
        if (v->number > 0) f.size = v->number;
        changed(ItemChange::Changed);
        return QString();
    }
    if (w == u"セルの絵") {
        if (!v) return f.picture;
        f.picture = v->value;
        return QString();
    }
    if (w == u"選択セルの大きさ") {
        if (v) return QString();
        // Gives one less than the current column's width and the current row's height.
        return num(g.widths[g.col] - 1) + u',' + num(g.heights[g.row] - 1);
    }
    if (w == u"選択セルの位置") {
        if (v) return QString();
        // Adds the widths of the columns and the heights of the rows before the current cell to
        // the control's origin. With widths 64 and 80 and col 2, x grows by 144.
        const Rect r = b.geometry(id);
        int x = r.x, y = r.y;
        for (int c = 0; c < g.col; ++c) x += g.widths[c];
        for (int i = 0; i < g.row; ++i) y += g.heights[i];
        return num(x) + u',' + num(y);
    }
    if (w == u"ソート") {
        if (!v) return QString();
        // Takes a whole number or the words なし, 昇順 and 降順. Anything other than 1 or 2 leaves the
        // rows as they are.
        int order = v->whole();
        if (v->value == u"なし") order = 0;
        else if (v->value == u"昇順") order = 1;
        else if (v->value == u"降順") order = 2;
        if (order != 1 && order != 2) return QString();
        // The selected rows; a selection within one row sorts every data row.
        int r0 = std::max(1, std::min(g.row, g.rowSel)), r1 = std::max(g.row, g.rowSel);
        if (g.row == g.rowSel) {
            r0 = 1;
            r1 = g.rows - 1;
        }
        // The current column is the key, and whole rows move with it.
        const int key = g.col;
        QList<QVector<QString>> rows;
        for (int r = r0; r <= r1; ++r) rows.append(g.cells.mid(qsizetype(r) * g.cols, g.cols));
        // Descending swaps the arguments instead of negating the result, so rows with equal keys
        // keep their order both ways.
        std::stable_sort(rows.begin(), rows.end(), [key, order](const QVector<QString>& a, const QVector<QString>& c) {
            return order == 1 ? lessGeneric(a[key], c[key]) : lessGeneric(c[key], a[key]);
        });
        for (int r = r0; r <= r1; ++r) {
            std::copy(rows[r - r0].begin(), rows[r - r0].end(), g.cells.begin() + qsizetype(r) * g.cols);
        }
        changed(ItemChange::Reset);
        return QString();
    }
    if (w == u"一覧") {
        // Leaves out row 0 and column 0.
        if (!v) return g.table(1, 1, g.rows - 1, g.cols - 1);
        // The data cells are emptied first; the headers stay; the grid never shrinks.
        for (int r = 1; r < g.rows; ++r) {
            for (int c = 1; c < g.cols; ++c) g.setCell(r, c, QString());
        }
        // Emptying first means cells past the new table read "" instead of keeping old values.
        writeTable(g, 1, 1, v->value);
        changed(ItemChange::Reset);
        return QString();
    }
    // Unlike 一覧, this includes the header row and column.
    if (w == u"全一覧") return v ? QString() : g.table(0, 0, g.rows - 1, g.cols - 1);
    if (w == u"選択一覧") {
        if (v) return QString();
        // The rectangle between the current cell and the selection anchor, in either direction.
        return g.table(std::min(g.row, g.rowSel), std::min(g.col, g.colSel), std::max(g.row, g.rowSel),
                       std::max(g.col, g.colSel));
    }
    // Common words are tried next; an unknown one is reported there.
    (void)quiet;
    return std::nullopt;
}

}  // namespace vks::gui
