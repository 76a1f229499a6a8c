#pragma once

#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QTimer>
#include <cstddef>
#include <functional>

#include "core/forms/controls.h"

namespace talvern::qt {

// Keeps an item model equal to a list control's items without rebuilding
// it: new items are appended, items the control dropped from its front are
// removed, and only a cleared list is rebuilt.
class ItemMirror {
public:
    void sync(const ListControl& list, QStandardItemModel& model);
    // Whether the control has only grown or dropped items from its front
    // since the last sync.
    bool follows(const ListControl& list) const;

private:
    int generation_ = -1;
    std::size_t dropped_ = 0;
};

// A combo box: the list, the selection and the text of the edit part come
// from the control; the operator's choice, drop-down, typing and keys go to it.
class ModelComboBox : public QComboBox {
public:
    ModelComboBox(ComboBox& model, QWidget* parent);
    void showPopup() override;
    // For a list that grows at every exchange, as the event log does. While
    // the drop-down is closed and no assistive client listens, new items
    // reach the widget's list at most every `batchMs`, with a last catch-up
    // `catchUpMs` after the first item held back: adding a row to the
    // widget's list costs far more than making it. The edit text and the
    // selection still follow at once; a cleared list empties at once.
    // `client_listens` says whether an assistive client listens.
    void follow_growth_in_batches(std::function<bool()> client_listens = &QAccessible::isActive);
    // Brings the widget's list level with the control, as opening the drop-down does.
    void bring_list_up_to_date();

    static constexpr int batchMs = 250;
    static constexpr int catchUpMs = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    bool hold_list_back() const;
    void show_selection_and_text();

    ComboBox& model_;
    ItemMirror mirror_;
    bool syncing_ = false;                  // the edit text is being set from the control
    bool forwarding_ = false;               // the control is being given the edit text
    std::function<bool()> client_listens_;  // set only for a list followed in batches
    QElapsedTimer since_list_sync_;
    QTimer catch_up_;
};

// A list box: items and selection from the control, clicks to it.
class ModelListBox : public QListView {
public:
    ModelListBox(ListBox& model, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void sync();
    void selection_changed();

    ListBox& model_;
    QStandardItemModel items_;
    ItemMirror mirror_;
    bool mouse_down_ = false;
};

ModelComboBox* make_combo_box(ComboBox& combo, QWidget* parent);
ModelListBox* make_list_box(ListBox& list, QWidget* parent);

}  // namespace talvern::qt
