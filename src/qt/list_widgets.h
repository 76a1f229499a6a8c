#pragma once

#include <QComboBox>
#include <QListView>
#include <QStandardItemModel>
#include <cstddef>

#include "core/forms/controls.h"

namespace talvern::qt {

// Keeps an item model equal to a list control's items without rebuilding
// it: new items are appended, items the control dropped from its front are
// removed, and only a cleared list is rebuilt.
class ItemMirror {
public:
    void sync(const ListControl& list, QStandardItemModel& model);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();

    ComboBox& model_;
    ItemMirror mirror_;
    bool syncing_ = false;     // the edit text is being set from the control
    bool forwarding_ = false;  // the control is being given the edit text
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
