#pragma once

#include <QPointer>
#include <QWidget>

#include "core/forms/controls.h"
#include "qt/text_codec.h"

namespace talvern::qt {

// Makes `widget` follow `control`: it is named after the control and takes
// its visibility, enabled state and tool tip, then whatever `update` copies,
// now and after every change of the control. A widget deleted before its
// control is simply no longer updated.
template <class W, class C, class Update>
W* bind_control(C& control, W* widget, Update update) {
    widget->setObjectName(QString::fromStdString(control.name()));
    const QPointer<W> guard(widget);
    auto sync = [guard, &control, update] {
        if (!guard) return;
        guard->setVisible(control.visible());
        guard->setEnabled(control.enabled());
        guard->setToolTip(from_cp1252(control.tooltip()));
        update(*guard, control);
    };
    control.add_listener(sync);
    sync();
    return widget;
}

}  // namespace talvern::qt
