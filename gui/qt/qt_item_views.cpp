/*
 * Provides Qt widgets for the item-based controls (list view, tree view, grid, toolbar, tab strip,
 * status bar, slider and progress bar), all made through createItemView. Each widget implements
 * ItemShow: attach gives it the shared ControlItems, the object id and an EventSender, and changed
 * says which part of that data moved so only that part is refreshed. The models read the shared
 * data directly instead of keeping copies. User actions go out as UiEvents, and an updating_ flag
 * keeps changes made by the script from echoing back as events. Image lists become icons through
 * an IconCache per widget.
 */
#include "gui/qt/qt_item_views.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <optional>

#include "gui/control_items.h"
#include "gui/qt/qt_control_extras.h"

namespace vks::gui {
namespace {

// Red is in the low byte, then green, then blue; for example 0x00FF00 gives green.
QColor colourOf(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Icons of an image list, loaded once per picture.
class IconCache {
public:
    // Indexes start at 1; 0 or an index past the list gives an empty icon. Results are cached by
    // picture text, empty ones from failed loads included, so a failed picture is not tried again
    // until clear.
    QIcon icon(const ImageList& list, int index) {
        if (index < 1 || index > list.pictures.size()) return QIcon();
        const QString& picture = list.pictures[index - 1];
        auto it = cache_.constFind(picture);
        if (it != cache_.constEnd()) return *it;
        QIcon icon;
        // Two built-in names map to the style's closed and open folder icons instead of files.
        if (picture == u"Folder1") {
            icon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
        } else if (picture == u"Folder2") {
            icon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
        } else if (QPixmap p; loadPictureRef(picture, &p)) {
            // Pixels in the list's mask colour become transparent.
            p.setMask(p.createMaskFromColor(colourOf(list.mask)));
            icon = QIcon(p);
        }
        cache_.insert(picture, icon);
        return icon;
    }
    void clear() { cache_.clear(); }

private:
    QHash<QString, QIcon> cache_;
};

// A user's new label or check state, sent as its event (`key` names the
// item); for a label, whether it is kept. Other roles: nullopt.
std::optional<bool> sendItemEdit(const EventSender& send, ObjId id, qint64 key, const QVariant& value, int role) {
    UiEvent ev;
    ev.target = id;
    ev.key = key;
    // For a label edit the script's answer says whether the new text is kept. A check change is
    // always sent and counted as accepted, with button 1 for checked and 0 otherwise.
    if (role == Qt::EditRole) {
        ev.type = EvType::EditEnd;
        ev.text = value.toString();
        return send(ev);
    }
    if (role != Qt::CheckStateRole) return std::nullopt;
    ev.type = EvType::ItemCheck;
    ev.button = value.toInt() == Qt::Checked ? 1 : 0;
    send(ev);
    return true;
}

// Whether a label edit may start: asked of the script when it would.
template <class View>
class GatedView : public View {
public:
    using View::View;
    std::function<bool(const QModelIndex&)> mayEdit;

protected:
    // Repeats the conditions under which the base class would open an editor, so the script is
    // asked only when editing would really begin; a false answer cancels it.
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override {
        const bool wouldStart = index.isValid() && this->state() != QAbstractItemView::EditingState &&
                                (index.flags() & Qt::ItemIsEditable) &&
                                (trigger == QAbstractItemView::AllEditTriggers || (this->editTriggers() & trigger));
        if (wouldStart && mayEdit && !mayEdit(index)) return false;
        return View::edit(index, trigger, event);
    }
};

// ---------------------------------------------------------------- list views

class ListModel : public QAbstractTableModel {
public:
    // Shared with the control object; every model query reads it live, and a null pointer makes
    // the model empty.
    std::shared_ptr<ControlItems> items;
    EventSender send;
    ObjId id = 0;
    IconCache icons;
    // True only in large-icon view; picks which image list and image index a row shows.
    bool largeIcons = true;

    const ListViewData& l() const { return items->list; }
    // Flat model: only the invisible root has rows.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() || !items ? 0 : int(l().rows.size()); }
    int columnCount(const QModelIndex& parent) const override {
        // At least one column, so the icon and list modes still have a column when none are
        // defined.
        return parent.isValid() || !items ? 0 : std::max(1, int(l().columns.size()));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!items || index.row() >= l().rows.size()) return {};
        const ListRow& r = l().rows[index.row()];
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
        // Column 0 shows the item text; column c shows sub-item c-1, which is empty when the row
        // has fewer.
        case Qt::EditRole: return c == 0 ? r.text : r.sub.value(c - 1);
        case Qt::DecorationRole:
            if (c != 0) return {};
            // const_cast lets the cache fill from the const data function; the large or small
            // image list and index follow the current view.
            return const_cast<ListModel*>(this)->icons.icon(largeIcons ? l().large : l().small, largeIcons ? r.large : r.small);
        case Qt::FontRole:
            if (r.look().bold) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            if (r.look().ghost) return QColor(Qt::gray);
            if (r.look().color >= 0) return colourOf(r.look().color);
            return {};
        case Qt::ToolTipRole: return r.look().tip.isEmpty() ? QVariant() : r.look().tip;
        case Qt::CheckStateRole:
            if (c == 0 && l().checkboxes) return r.checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole: {
            // Column align 1 is right, 2 is centred, anything else (or a column past the defined
            // ones) is left.
            const int a = c < l().columns.size() ? l().columns[c].align : 0;
            return int((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (!items || o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section < l().columns.size() ? l().columns[section].text : QString();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only column 0 can be edited or checked, and only when the list's autoEdit and checkboxes
        // settings allow it.
        if (items && index.column() == 0 && l().autoEdit) f |= Qt::ItemIsEditable;
        if (items && index.column() == 0 && l().checkboxes) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!items || index.column() != 0) return false;
        // The model never stores the new value itself: it sends the event and, for a check,
        // repaints the cell from whatever the shared data now holds.
        const std::optional<bool> kept = sendItemEdit(send, id, index.row(), value, role);
        if (role == Qt::CheckStateRole && items && index.row() < l().rows.size()) emit dataChanged(index, index);
        return kept.value_or(false);
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void appended(int first) {
        // rowCount already includes the new rows, so the range runs from first to the last row;
        // for example, first 5 with 8 rows now reports rows 5–7 as inserted.
        beginInsertRows(QModelIndex(), first, rowCount(QModelIndex()) - 1);
        endInsertRows();
    }
    void rowChanged(int row) {
        // Rows out of range are ignored; a changed row is repainted across all its columns.
        if (row >= 0 && row < rowCount(QModelIndex())) emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
    }
};

// Holds an icon-mode QListView and a detail QTreeView over one model and shows whichever one the
// view setting picks.
class ListViewWidget : public QStackedWidget, public ItemShow {
public:
    explicit ListViewWidget(QWidget* parent) : QStackedWidget(parent) {
        icons_ = new GatedView<QListView>(this);
        details_ = new GatedView<QTreeView>(this);
        // With no root decoration the tree view works as a multi-column list for the detail view.
        details_->setRootIsDecorated(false);
        details_->setUniformRowHeights(true);
        details_->setAllColumnsShowFocus(true);
        details_->header()->setSectionsClickable(true);
        for (QAbstractItemView* v : views()) {
            v->setModel(&model_);
            v->setSelectionMode(QAbstractItemView::SingleSelection);
            v->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
            addWidget(v);
        }
        icons_->setUniformItemSizes(true);
        icons_->setLayoutMode(QListView::Batched);
        setFrameShape(QFrame::StyledPanel);
        applyView();
    }
    QAbstractItemView* current() const { return static_cast<QAbstractItemView*>(currentWidget()); }
    QTreeView* details() const { return details_; }

    void attach(ObjId id, std::shared_ptr<ControlItems> items, EventSender send) override {
        model_.items = std::move(items);
        model_.send = send;
        model_.id = id;
        model_.reset();
        // Both views share this gate: the script's answer to EditStart decides whether an editor
        // opens.
        auto gate = [this](const QModelIndex& index) {
            UiEvent ev;
            ev.target = model_.id;
            ev.type = EvType::EditStart;
            ev.key = index.row();
            return model_.send(ev);
        };
        icons_->mayEdit = gate;
        details_->mayEdit = gate;
        for (QAbstractItemView* v : views()) {
            // Each view reports current-row changes as ItemSelect, with -1 for none, then both
            // views are set to the row the data holds, which keeps them in step.
            QObject::connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                             [this](const QModelIndex& now) {
                                 // Changes made while updating_ is set come from the script and
                                 // are not sent back.
                                 if (updating_) return;
                                 UiEvent ev;
                                 ev.target = model_.id;
                                 ev.type = EvType::ItemSelect;
                                 ev.key = now.isValid() ? now.row() : -1;
                                 model_.send(ev);
                                 syncSelection();
                             });
        }
        for (QAbstractItemView* v : views()) {
            // 自動選択: the item under the mouse is the selected one.
            QObject::connect(v, &QAbstractItemView::entered, this, [this, v](const QModelIndex& at) {
                if (!model_.items || !model_.items->list.hoverSelect || !at.isValid()) return;
                // Hover selection only moves the current row, and that raises the usual
                // ItemSelect.
                if (v->currentIndex().row() != at.row()) v->setCurrentIndex(model_.index(at.row(), 0));
            });
        }
        QObject::connect(details_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
            UiEvent ev;
            ev.target = model_.id;
            ev.type = EvType::ColumnClick;
            ev.key = section;
            model_.send(ev);
        });
        QObject::connect(details_->header(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
            if (updating_ || !model_.items) return;
            // A column dragged elsewhere: its display position is where it is now.
            QHeaderView* h = details_->header();
            QList<ListColumn>& columns = model_.items->list.columns;
            // Every column's order is rewritten from the header's visual positions, because one
            // drag can shift several columns.
            for (int i = 0; i < columns.size(); ++i) columns[i].order = h->visualIndex(i);
        });
        QObject::connect(details_->header(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
            // Widths dragged by the user are written back; sections past the defined columns are
            // ignored.
            if (!updating_ && model_.items && i < model_.items->list.columns.size()) model_.items->list.columns[i].width = size;
        });
        applyView();
    }

    void changed(ItemChange change, qint64 index) override {
        if (!model_.items) return;
        // updating_ stays set for the whole change, so view signals raised here send no events.
        updating_ = true;
        switch (change) {
        case ItemChange::Reset: model_.reset(); syncSelection(); break;
        case ItemChange::Appended: model_.appended(int(index)); break;
        case ItemChange::Changed: model_.rowChanged(int(index)); break;
        case ItemChange::Selection: syncSelection(); break;
        // Cached icons are dropped because the image lists may have changed; then the model, the
        // view settings and the selection are applied again.
        case ItemChange::Settings:
            model_.icons.clear();
            model_.reset();
            applyView();
            syncSelection();
            break;
        }
        updating_ = false;
    }

private:
    // Both views in a fixed order, used wherever the same setting must reach each of them.
    QList<QAbstractItemView*> views() const { return {icons_, details_}; }

    void syncSelection() {
        // The flag is restored instead of cleared, so a caller that had already set it keeps it
        // set.
        const bool was = updating_;
        updating_ = true;
        const int row = model_.items ? model_.items->list.selected : -1;
        for (QAbstractItemView* v : views()) {
            // A negative selected value means none; otherwise the whole row becomes current and
            // selected in both views.
            if (row < 0) v->selectionModel()->clear();
            else v->selectionModel()->setCurrentIndex(model_.index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        updating_ = was;
    }

    void applyView() {
        const ListViewData* l = model_.items ? &model_.items->list : nullptr;
        // View 0 shows large icons, 2 a list, 3 details; any other value shows small icons in icon
        // mode.
        const int view = l ? l->view : 0;
        model_.largeIcons = view == 0;
        if (view == 3) {
            setCurrentWidget(details_);
        } else {
            icons_->setViewMode(view == 2 ? QListView::ListMode : QListView::IconMode);
            icons_->setFlow(view == 2 ? QListView::TopToBottom : QListView::LeftToRight);
            icons_->setWrapping(true);
            icons_->setResizeMode(QListView::Adjust);
            icons_->setIconSize(view == 0 ? QSize(32, 32) : QSize(16, 16));
            icons_->setGridSize(view == 0 ? QSize(80, 64) : QSize());
            setCurrentWidget(icons_);
        }
        // Without attached data only the view mode is set up.
        if (!l) return;
        const bool was = updating_;
        updating_ = true;
        QHeaderView* h = details_->header();
        h->setVisible(l->headers);
        h->setSectionsMovable(l->reorder);
        for (int i = 0; i < l->columns.size() && i < h->count(); ++i) {
            h->resizeSection(i, l->columns[i].width);
            // Orders are clamped to the header's range, and a section moves only when it is not
            // already there; for example, with 3 columns an order of 7 puts the column last.
            const int to = std::clamp(l->columns[i].order, 0, h->count() - 1);
            if (h->visualIndex(i) != to) h->moveSection(h->visualIndex(i), to);
        }
        for (QAbstractItemView* v : views()) {
            v->setEditTriggers(l->autoEdit ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                           : QAbstractItemView::NoEditTriggers);
            // Mouse tracking makes the views send entered, which hover selection relies on.
            v->setMouseTracking(true);
        }
        details_->setAllColumnsShowFocus(l->fullRow);
        // Grid lines are drawn as item borders through a style sheet; an empty sheet removes them.
        details_->setStyleSheet(l->gridLines ? QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }") : QString());
        updating_ = was;
    }

    // Lives as long as the widget, and both views point at it, so it must outlast them.
    ListModel model_;
    GatedView<QListView>* icons_;
    GatedView<QTreeView>* details_;
    // Set while the script's changes are applied; signal handlers check it so they do not send
    // events back.
    bool updating_ = false;
};

// ---------------------------------------------------------------- tree views

class TreeModel : public QAbstractItemModel {
public:
    std::shared_ptr<ControlItems> items;
    EventSender send;
    ObjId id = 0;
    IconCache icons;

    const TreeData& t() const { return items->tree; }
    // A node is identified by its uid, stored as the index's internal id; its row is its position
    // among its siblings.
    QModelIndex indexOf(quint32 uid) const {
        const TreeNode* n = t().nodes.find(uid);
        return n ? createIndex(n->row, 0, quintptr(uid)) : QModelIndex();
    }
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (!items || column != 0) return {};
        // Parent id 0 stands for the top level, so siblings(0) gives the root nodes.
        const QList<quint32>& list = t().siblings(parent.isValid() ? quint32(parent.internalId()) : 0);
        return row >= 0 && row < list.size() ? createIndex(row, 0, quintptr(list[row])) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!items || !child.isValid()) return {};
        // The parent index is rebuilt from the stored parent uid; value gives a default node when
        // the uid is unknown.
        return indexOf(t().nodes.value(quint32(child.internalId())).parent);
    }
    int rowCount(const QModelIndex& parent) const override {
        if (!items) return 0;
        if (!parent.isValid()) return int(t().roots.size());
        const TreeNode* n = t().nodes.find(quint32(parent.internalId()));
        return n ? int(n->children.size()) : 0;
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!items || !index.isValid()) return {};
        const TreeNode* found = t().nodes.find(quint32(index.internalId()));
        if (!found) return {};
        const TreeNode& n = *found;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return n.text;
        case Qt::DecorationRole: {
            // A closed folder shows the open one while it is expanded.
            const int image = n.image == 1 && n.expanded ? 2 : n.image;
            return const_cast<TreeModel*>(this)->icons.icon(t().images, image);
        }
        case Qt::FontRole:
            if (n.bold) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole: return n.look().color >= 0 ? QVariant(colourOf(n.look().color)) : QVariant();
        case Qt::BackgroundRole: return n.look().back >= 0 ? QVariant(colourOf(n.look().back)) : QVariant();
        case Qt::CheckStateRole:
            if (t().checkboxes) return n.checked ? Qt::Checked : Qt::Unchecked;
            return {};
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex&) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (items && t().autoEdit) f |= Qt::ItemIsEditable;
        if (items && t().checkboxes) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!items || !index.isValid()) return false;
        const quint32 uid = quint32(index.internalId());
        const std::optional<bool> kept = sendItemEdit(send, id, uid, value, role);
        // The node is repainted so its box shows the state now held in the data.
        if (role == Qt::CheckStateRole && items) emit dataChanged(indexOf(uid), indexOf(uid));
        return kept.value_or(false);
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void appended(quint32 uid) {
        const TreeNode& n = t().nodes.value(uid);
        const QModelIndex parent = indexOf(n.parent);
        // Reports one inserted row at the new node's position under its parent; the node must
        // already be in the data for this lookup.
        beginInsertRows(parent, n.row, n.row);
        endInsertRows();
    }
    void nodeChanged(quint32 uid) {
        const QModelIndex i = indexOf(uid);
        if (i.isValid()) emit dataChanged(i, i);
    }
};

class TreeViewWidget : public GatedView<QTreeView>, public ItemShow {
public:
    explicit TreeViewWidget(QWidget* parent) : GatedView<QTreeView>(parent) {
        setHeaderHidden(true);
        setUniformRowHeights(true);
        setModel(&model_);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }
    void attach(ObjId id, std::shared_ptr<ControlItems> items, EventSender send) override {
        model_.items = std::move(items);
        model_.send = send;
        model_.id = id;
        model_.reset();
        // Edits are gated by EditStart, with the node's uid as key.
        mayEdit = [this](const QModelIndex& index) { return sendKey(EvType::EditStart, index); };
        QObject::connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) {
            if (!updating_) sendKey(EvType::Expand, i);
        });
        QObject::connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
            if (!updating_) sendKey(EvType::Collapse, i);
        });
        // Clicks are sent without checking updating_, since they only come from the user.
        QObject::connect(this, &QTreeView::clicked, this, [this](const QModelIndex& i) { sendKey(EvType::NodeClick, i); });
        // Every current-node change by the user becomes ItemSelect with the node's uid.
        QObject::connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
            if (!updating_) sendKey(EvType::ItemSelect, i);
        });
        applySettings();
    }
    void changed(ItemChange change, qint64 index) override {
        if (!model_.items) return;
        updating_ = true;
        switch (change) {
        case ItemChange::Reset:
            model_.reset();
            // A model reset loses the view's expanded state, so every node marked expanded is
            // opened again.
            restoreExpansion();
            syncSelection();
            break;
        case ItemChange::Appended: model_.appended(quint32(index)); break;
        case ItemChange::Changed: {
            model_.nodeChanged(quint32(index));
            const QModelIndex i = model_.indexOf(quint32(index));
            // A changed node also applies its expanded flag; because updating_ is set, this sends
            // no Expand or Collapse event.
            if (i.isValid()) setExpanded(i, model_.items->tree.nodes.value(quint32(index)).expanded);
            break;
        }
        case ItemChange::Selection: syncSelection(); break;
        case ItemChange::Settings:
            model_.icons.clear();
            // Settings are applied before the reset, so the rebuilt view already uses the new edit
            // triggers and focus style.
            applySettings();
            model_.reset();
            restoreExpansion();
            syncSelection();
            break;
        }
        updating_ = false;
    }

private:
    bool sendKey(EvType type, const QModelIndex& i) {
        UiEvent ev;
        ev.target = model_.id;
        ev.type = type;
        // The key is the node's uid, or 0 for an invalid index.
        ev.key = i.isValid() ? qint64(i.internalId()) : 0;
        return model_.send(ev);
    }
    void restoreExpansion() {
        model_.items->tree.nodes.forEach([this](const TreeNode& n) {
            if (n.expanded) setExpanded(model_.indexOf(n.uid), true);
        });
    }
    void syncSelection() {
        const quint32 uid = model_.items->tree.selected;
        // Uid 0 means no node is selected.
        if (!uid) selectionModel()->clear();
        else selectionModel()->setCurrentIndex(model_.indexOf(uid), QItemSelectionModel::ClearAndSelect);
    }
    void applySettings() {
        const TreeData& t = model_.items->tree;
        setEditTriggers(t.autoEdit ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
        setAllColumnsShowFocus(t.fullRow);
    }
    TreeModel model_;
    bool updating_ = false;
};

// ---------------------------------------------------------------- grids

class GridModel : public QAbstractTableModel {
public:
    std::shared_ptr<ControlItems> items;
    const GridData& g() const { return items->grid; }
    // Row 0 and column 0 of the data are the headers, so the model has one row and one column
    // fewer; for example, a grid of 5 rows and 3 columns shows 4 by 2 cells.
    int rowCount(const QModelIndex& p) const override { return p.isValid() || !items ? 0 : g().rows - 1; }
    int columnCount(const QModelIndex& p) const override { return p.isValid() || !items ? 0 : g().cols - 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!items) return {};
        // Model positions are shifted by one to get data coordinates.
        const int r = index.row() + 1, c = index.column() + 1;
        if (role == Qt::DisplayRole) return g().cell(r, c);
        // Formats are looked up only for roles other than display; a cell without a format uses
        // the defaults.
        auto it = g().formats.constFind(GridData::at(r, c));
        if (it == g().formats.constEnd()) return {};
        const CellFormat& f = *it;
        switch (role) {
        case Qt::BackgroundRole: return f.back >= 0 ? QVariant(colourOf(f.back)) : QVariant();
        case Qt::ForegroundRole: return f.fore >= 0 ? QVariant(colourOf(f.fore)) : QVariant();
        case Qt::FontRole: {
            // No font is returned when nothing in the format changes it.
            if (!f.bold && !f.italic && !f.underline && f.font.isEmpty() && f.size <= 0) return {};
            QFont font;
            if (!f.font.isEmpty()) font.setFamily(f.font);
            if (f.size > 0) font.setPointSizeF(f.size);
            font.setBold(f.bold);
            font.setItalic(f.italic);
            font.setUnderline(f.underline);
            return font;
        }
        case Qt::TextAlignmentRole: {
            if (f.align < 0) return {};
            // Numbers 0-8: left/centre/right across, top/centre/bottom down.
            const int across = f.align / 3, down = f.align % 3;
            Qt::Alignment a = across == 0 ? Qt::AlignLeft : across == 1 ? Qt::AlignHCenter : Qt::AlignRight;
            a |= down == 0 ? Qt::AlignTop : down == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
            return int(a);
        }
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (!items || role != Qt::DisplayRole) return {};
        return o == Qt::Horizontal ? g().cell(0, section + 1) : g().cell(section + 1, 0);
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void allChanged() {
        if (rowCount({}) > 0 && columnCount({}) > 0)
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
        // Column headers are read from data row 0, so they are refreshed with every cell change.
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount({}) - 1));
    }
};

class GridWidget : public QTableView, public ItemShow {
public:
    explicit GridWidget(QWidget* parent) : QTableView(parent) {
        setModel(&model_);
        // Cells are never edited in place.
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        setFrameShape(QFrame::Box);
    }
    void attach(ObjId id, std::shared_ptr<ControlItems> items, EventSender send) override {
        id_ = id;
        send_ = std::move(send);
        model_.items = std::move(items);
        model_.reset();
        applySizes();
        syncCurrent();
        QObject::connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
            if (updating_ || !i.isValid()) return;
            UiEvent ev;
            ev.target = id_;
            ev.type = EvType::CellMove;
            // Positions are sent counted from 1, in data coordinates.
            ev.x = i.column() + 1;
            ev.y = i.row() + 1;
            send_(ev);
        });
        QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (updating_ || !model_.items) return;
            const QItemSelection s = selectionModel()->selection();
            if (s.isEmpty()) return;
            const QItemSelectionRange& r = s.first();
            const GridData& g = model_.items->grid;
            // The corner of the selection across from the current cell.
            UiEvent ev;
            ev.target = id_;
            ev.type = EvType::SelChange;
            // When the current column is the selection's left edge, the right edge is sent,
            // otherwise the left; rows work the same way. Example: current column 2 with model
            // columns 1–4 selected sends column 5.
            ev.x = (g.col - 1 == r.left() ? r.right() : r.left()) + 1;
            ev.y = (g.row - 1 == r.top() ? r.bottom() : r.top()) + 1;
            send_(ev);
        });
        // Every vertical scroll is reported, without the updating_ check.
        QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            UiEvent ev;
            ev.target = id_;
            ev.type = EvType::Scroll;
            send_(ev);
        });
        QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
            // Entry 0 of widths belongs to the row header, so model column i is stored at i + 1.
            if (!updating_ && model_.items && i + 1 < model_.items->grid.widths.size()) model_.items->grid.widths[i + 1] = size;
        });
    }
    void changed(ItemChange change, qint64) override {
        if (!model_.items) return;
        updating_ = true;
        switch (change) {
        case ItemChange::Reset:
        // An append can change the grid's size, so it is rebuilt as on a reset.
        case ItemChange::Appended:
            model_.reset();
            applySizes();
            syncCurrent();
            break;
        case ItemChange::Changed: model_.allChanged(); break;
        case ItemChange::Selection: syncCurrent(); break;
        case ItemChange::Settings: applySizes(); break;
        }
        updating_ = false;
    }

private:
    void applySizes() {
        const GridData& g = model_.items->grid;
        QHeaderView* across = horizontalHeader();
        QHeaderView* down = verticalHeader();
        // Header sizes come from entry 0, with 64 and 18 used when the entry is missing.
        verticalHeader()->setFixedWidth(g.widths.value(0, 64));
        horizontalHeader()->setFixedHeight(g.heights.value(0, 18));
        // Columns 1 to cols-1 of the data size model sections 0 to cols-2.
        for (int c = 1; c < g.cols; ++c) across->resizeSection(c - 1, g.widths[c]);
        // Rows of the default height cost nothing; only others are set one by one.
        const int usual = g.heights.value(1, 18);
        down->setDefaultSectionSize(usual);
        for (int r = 2; r < g.rows; ++r) {
            if (g.heights[r] != usual) down->resizeSection(r - 1, g.heights[r]);
        }
    }
    void syncCurrent() {
        const GridData& g = model_.items->grid;
        // A current row or column below 1 means no current cell.
        if (g.row < 1 || g.col < 1) {
            selectionModel()->clear();
            return;
        }
        const QModelIndex i = model_.index(g.row - 1, g.col - 1);
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    }
    GridModel model_;
    ObjId id_ = 0;
    EventSender send_;
    bool updating_ = false;
};

// ---------------------------------------------------------------- toolbars

class ToolbarWidget : public QToolBar, public ItemShow {
public:
    explicit ToolbarWidget(QWidget* parent) : QToolBar(parent) {
        setMovable(false);
        setFloatable(false);
        setAcceptDrops(true);
    }
    void attach(ObjId id, std::shared_ptr<ControlItems> items, EventSender send) override {
        id_ = id;
        items_ = std::move(items);
        send_ = std::move(send);
        rebuild();
    }
    void changed(ItemChange change, qint64) override {
        if (change == ItemChange::Settings) icons_.clear();
        // Every change rebuilds all the buttons; Settings also drops the cached icons, since the
        // image list may have changed.
        rebuild();
    }

private:
    void rebuild() {
        clear();
        if (!items_) return;
        const ToolbarData& t = items_->toolbar;
        // textPlace 1 puts the text beside the icon; any other value puts it under the icon.
        setToolButtonStyle(t.textPlace == 1 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
        for (int i = 0; i < t.buttons.size(); ++i) {
            const ToolButton& b = t.buttons[i];
            if (b.separator) {
                addSeparator();
                continue;
            }
            QAction* a = addAction(icons_.icon(t.images, b.image), b.caption);
            a->setToolTip(b.tip);
            a->setStatusTip(b.desc);
            a->setEnabled(b.enabled);
            a->setVisible(b.visible);
            // Style 1 makes a toggle button, and a nonzero value shows it pressed.
            a->setCheckable(b.style == 1);
            a->setChecked(b.value != 0);
            // A button with image 0 shows its text only.
            if (b.image == 0) {
                if (auto* button = qobject_cast<QToolButton*>(widgetForAction(a)))
                    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            }
            // The key is the button's position in the list, separators included.
            QObject::connect(a, &QAction::triggered, this, [this, i] {
                UiEvent ev;
                ev.target = id_;
                ev.type = EvType::ButtonClick;
                ev.key = i;
                send_(ev);
            });
        }
    }
    ObjId id_ = 0;
    std::shared_ptr<ControlItems> items_;
    EventSender send_;
    IconCache icons_;
};

// ---------------------------------------------------------------- tab strips

class TabWidget : public QTabBar, public ItemShow {
public:
    explicit TabWidget(QWidget* parent) : QTabBar(parent) {
        setDrawBase(true);
        setAcceptDrops(true);
    }
    void attach(ObjId id, std::shared_ptr<ControlItems> items, EventSender send) override {
        id_ = id;
        items_ = std::move(items);
        send_ = std::move(send);
        // A click outside any tab gives index -1 and is not sent.
        QObject::connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
            if (index < 0) return;
            UiEvent ev;
            ev.target = id_;
            ev.type = EvType::TabClick;
            ev.key = index;
            send_(ev);
        });
        rebuild();
    }
    void changed(ItemChange change, qint64 index) override {
        if (!items_) return;
        const TabData& t = items_->tabs;
        if (change == ItemChange::Selection) {
            if (t.selected >= 0 && t.selected < count()) setCurrentIndex(t.selected);
            return;
        }
        // A single changed tab has its text and tip updated in place; any other change rebuilds
        // the whole strip.
        if (change == ItemChange::Changed && index >= 0 && index < count() && index < t.tabs.size()) {
            setTabText(int(index), t.tabs[index].caption);
            setTabToolTip(int(index), t.tabs[index].tip);
            return;
        }
        rebuild();
    }

private:
    void rebuild() {
        // Signals are blocked so that removing and adding tabs raises none of the bar's signals.
        const QSignalBlocker block(this);
        while (count() > 0) removeTab(count() - 1);
        const TabData& t = items_->tabs;
        static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                                QTabBar::RoundedEast};
        // Placement 0–3 picks top, bottom, left or right; other values are clamped into that
        // range.
        setShape(shapes[std::clamp(t.placement, 0, 3)]);
        // Only style 0 draws the base line under the tabs.
        setDrawBase(t.style == 0);
        for (const TabItem& tab : t.tabs) {
            const int i = addTab(tab.caption);
            setTabToolTip(i, tab.tip);
        }
        if (t.selected >= 0 && t.selected < count()) setCurrentIndex(t.selected);
    }
    ObjId id_ = 0;
    std::shared_ptr<ControlItems> items_;
    EventSender send_;
};

// ---------------------------------------------------------------- status bars

class StatusWidget : public QStatusBar, public ItemShow {
public:
    explicit StatusWidget(QWidget* parent) : QStatusBar(parent) {
        setSizeGripEnabled(false);
        // A one-second tick refreshes the panel text, and runs only while some panel has style 5
        // or 6.
        clock_.setInterval(1000);
        QObject::connect(&clock_, &QTimer::timeout, this, [this] { refresh(); });
    }
    void attach(ObjId, std::shared_ptr<ControlItems> items, EventSender) override {
        items_ = std::move(items);
        rebuild();
    }
    void changed(ItemChange, qint64) override { rebuild(); }

private:
    void rebuild() {
        // Old labels are removed and deleted before new ones are made from the panels.
        for (QLabel* l : labels_) {
            removeWidget(l);
            delete l;
        }
        labels_.clear();
        bool timed = false;
        for (const Panel& p : items_->status.panels) {
            auto* label = new QLabel(this);
            label->setFrameShape(p.bevel == 0 ? QFrame::NoFrame : QFrame::Panel);
            label->setFrameShadow(p.bevel == 2 ? QFrame::Raised : QFrame::Sunken);
            label->setAlignment((p.align == 1 ? Qt::AlignHCenter : p.align == 2 ? Qt::AlignRight : Qt::AlignLeft) |
                                Qt::AlignVCenter);
            label->setMinimumWidth(p.minWidth);
            // autoSize 0 fixes the width at width but never below minWidth; autoSize 1 gives the
            // label stretch so it takes spare space.
            if (p.autoSize == 0) label->setFixedWidth(std::max(p.width, p.minWidth));
            addWidget(label, p.autoSize == 1 ? 1 : 0);
            labels_.append(label);
            timed = timed || p.style == 5 || p.style == 6;
        }
        refresh();
        if (timed) clock_.start();
        else clock_.stop();
    }
    void refresh() {
        const QList<Panel>& panels = items_->status.panels;
        // Each label's text is read fresh from its panel's shown() on every refresh.
        for (int i = 0; i < labels_.size() && i < panels.size(); ++i) labels_[i]->setText(panels[i].shown());
    }
    std::shared_ptr<ControlItems> items_;
    QList<QLabel*> labels_;
    QTimer clock_;
};

// ---------------------------------------------------------------- sliders, progress bars

class SliderWidget : public QSlider, public ItemShow {
public:
    explicit SliderWidget(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
        // Starting range and page step, used until other code changes them; changed only updates
        // the tick settings.
        setRange(0, 10);
        setPageStep(5);
        setTickPosition(QSlider::TicksBelow);
    }
    void attach(ObjId, std::shared_ptr<ControlItems> items, EventSender) override {
        items_ = std::move(items);
        changed(ItemChange::Settings, 0);
    }
    void changed(ItemChange, qint64) override {
        const SliderData& s = items_->slider;
        setTickInterval(s.tickFrequency);
        static const QSlider::TickPosition ticks[] = {QSlider::TicksBelow, QSlider::TicksAbove, QSlider::TicksBothSides,
                                                      QSlider::NoTicks};
        // tickStyle 0 draws ticks below, 1 above, 2 on both sides, 3 none; other values are
        // clamped into that range.
        setTickPosition(ticks[std::clamp(s.tickStyle, 0, 3)]);
    }

private:
    std::shared_ptr<ControlItems> items_;
};

class ProgressWidget : public QProgressBar, public ItemShow {
public:
    explicit ProgressWidget(QWidget* parent) : QProgressBar(parent) {
        setRange(0, 100);
        setValue(0);
        setTextVisible(false);
    }
    void attach(ObjId, std::shared_ptr<ControlItems> items, EventSender) override {
        items_ = std::move(items);
        changed(ItemChange::Settings, 0);
    }
    void changed(ItemChange, qint64) override {
        // Orientation 1 is vertical; any other value is horizontal.
        setOrientation(items_->progress.orientation == 1 ? Qt::Vertical : Qt::Horizontal);
    }

private:
    std::shared_ptr<ControlItems> items_;
};

}  // namespace

// The new widget is a child of holder; kinds that are not item views give nullptr.
QWidget* createItemView(Kind kind, QWidget* holder) {
    switch (kind) {
    case Kind::ListView: return new ListViewWidget(holder);
    case Kind::TreeView: return new TreeViewWidget(holder);
    case Kind::Grid: return new GridWidget(holder);
    case Kind::Toolbar: return new ToolbarWidget(holder);
    case Kind::Tab: return new TabWidget(holder);
    case Kind::StatusBar: return new StatusWidget(holder);
    case Kind::Slider: return new SliderWidget(holder);
    case Kind::Progress: return new ProgressWidget(holder);
    default: return nullptr;
    }
}

}  // namespace vks::gui
