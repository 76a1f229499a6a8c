/*
 * Creates one view for each of five console forms, each with `owner` as its parent, and attaches
 * it to the host, which pairs each form with its view.
 */
#include "qt/auxiliary_views.h"

#include "core/console/console.h"
#include "qt/about_dialog_view.h"
#include "qt/description_dialog_views.h"
#include "qt/process_form_view.h"
#include "qt/qt_operator_host.h"
#include "qt/waiting_view.h"

namespace talvern::qt {

void make_auxiliary_views(Console& console, QtOperatorHost& host, QWidget& owner) {
    host.attach(console.waiting, *new WaitingView(console.waiting, &owner));
    host.attach(console.process_form, *new ProcessFormView(console.process_form, &owner));
    host.attach(console.key_in_dialog, *new KeyInDialogView(console.key_in_dialog, &owner));
    host.attach(console.port_dialog, *new PortDialogView(console.port_dialog, &owner));
    host.attach(console.about_dialog, *new AboutDialogView(console.about_dialog, &owner));
}

}  // namespace talvern::qt
