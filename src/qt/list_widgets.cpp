#include "qt/list_widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "qt/control_binding.h"
#include "qt/text_codec.h"

namespace talvern::qt {

void ItemMirror::sync(const ListControl& list, QStandardItemModel& model) {
    const auto& items = list.items();
    if (list.generation() != generation_ || list.dropped_front() < dropped_ ||
        static_cast<std::size_t>(model.rowCount()) > items.size() + (list.dropped_front() - dropped_)) {
        model.removeRows(0, model.rowCount());
        generation_ = list.generation();
        dropped_ = list.dropped_front();
    }
    if (const std::size_t drop = list.dropped_front() - dropped_; drop > 0) {
        model.removeRows(0, static_cast<int>(std::min<std::size_t>(drop, static_cast<std::size_t>(model.rowCount()))));
        dropped_ = list.dropped_front();
    }
    // One insertion for all new rows: the views follow once.
    QList<QStandardItem*> added;
    for (auto row = static_cast<std::size_t>(model.rowCount()); row < items.size(); ++row)
        added.append(new QStandardItem(from_cp1252(items[row])));
    if (!added.isEmpty()) model.invisibleRootItem()->appendRows(added);
}

bool ItemMirror::follows(const ListControl& list) const {
    return list.generation() == generation_ && list.dropped_front() >= dropped_;
}

ModelComboBox::ModelComboBox(ComboBox& model, QWidget* parent) : QComboBox(parent), model_(model) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        model_.choose(index);
        sync();
    });
    // Every change of the edit text but the control's own goes to the
    // control: typed keys, a choice from the list, and an accessibility
    // client's edit, which sets the text without a key. A disabled combo box
    // keeps the control's text.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (syncing_) return;
        if (!model_.enabled()) return sync();
        forwarding_ = true;
        model_.set_text(to_cp1252(text));
        forwarding_ = false;
    });
    catch_up_.setSingleShot(true);
    catch_up_.setInterval(catchUpMs);
    connect(&catch_up_, &QTimer::timeout, this, [this] { bring_list_up_to_date(); });
    bind_control(model_, this, [](ModelComboBox& w, const ComboBox&) { w.sync(); });
}

void ModelComboBox::follow_growth_in_batches(std::function<bool()> client_listens) {
    client_listens_ = std::move(client_listens);
}

void ModelComboBox::bring_list_up_to_date() {
    if (forwarding_) return;
    catch_up_.stop();
    {
        const QSignalBlocker blocker(this);
        syncing_ = true;
        mirror_.sync(model_, *static_cast<QStandardItemModel*>(model()));
        syncing_ = false;
    }
    since_list_sync_.start();
    show_selection_and_text();
}

bool ModelComboBox::hold_list_back() const {
    return client_listens_ && !client_listens_() && !view()->isVisible() && mirror_.follows(model_) &&
           model_.list_index() < count() && since_list_sync_.isValid() && since_list_sync_.elapsed() < batchMs;
}

void ModelComboBox::sync() {
    if (forwarding_) return;
    if (!hold_list_back()) return bring_list_up_to_date();
    if (!catch_up_.isActive()) catch_up_.start();
    show_selection_and_text();
}

void ModelComboBox::show_selection_and_text() {
    const QSignalBlocker blocker(this);
    syncing_ = true;
    if (currentIndex() != model_.list_index()) setCurrentIndex(model_.list_index());
    const QString text = from_cp1252(model_.text());
    if (currentText() != text) setEditText(text);
    syncing_ = false;
}

void ModelComboBox::showPopup() {
    if (model_.on_dropdown) model_.on_dropdown();
    bring_list_up_to_date();
    QComboBox::showPopup();
}

bool ModelComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && model_.on_key_press) {
        const std::string key = to_cp1252(static_cast<QKeyEvent*>(event)->text());
        // The model's key filter may drop the key.
        if (!key.empty() && !model_.key_press(static_cast<unsigned char>(key.front()))) return true;
    }
    return QComboBox::eventFilter(watched, event);
}

ModelListBox::ModelListBox(ListBox& model, QWidget* parent) : QListView(parent), model_(model) {
    setModel(&items_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        model_.choose(index.row());
        sync();
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selection_changed(); });
    bind_control(model_, this, [](ModelListBox& w, const ListBox&) { w.sync(); });
}

// A mouse click chooses on release, as `clicked`; while the button is down
// the selection follows the pointer without choosing, and a release away
// from the rows puts the selection back on the chosen row.
void ModelListBox::mousePressEvent(QMouseEvent* event) {
    mouse_down_ = true;
    QListView::mousePressEvent(event);
}

void ModelListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    mouse_down_ = false;
    sync();
}

// A row selected with the keyboard or through the accessibility interface is
// chosen as a click chooses it.
void ModelListBox::selection_changed() {
    if (mouse_down_) return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() == model_.list_index()) return;
    model_.choose(rows.first().row());
    sync();
}

void ModelListBox::sync() {
    mirror_.sync(model_, items_);
    const int index = model_.list_index();
    if (currentIndex().row() == index && (index < 0 || selectionModel()->isRowSelected(index))) return;
    if (index < 0)
        selectionModel()->clear();
    else
        setCurrentIndex(items_.index(index, 0));
}

ModelComboBox* make_combo_box(ComboBox& combo, QWidget* parent) { return new ModelComboBox(combo, parent); }

ModelListBox* make_list_box(ListBox& list, QWidget* parent) { return new ModelListBox(list, parent); }

}  // namespace talvern::qt
