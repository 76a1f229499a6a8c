/*
 * Builds a view for each of the console's small forms, all parented to one widget.
 */
#pragma once

#include <QWidget>

#include "core/console/console.h"
#include "qt/about_dialog_view.h"
#include "qt/description_dialog_views.h"
#include "qt/disconnect_view.h"
#include "qt/ip_address_view.h"
#include "qt/process_form_view.h"
#include "qt/waiting_view.h"

namespace talvern::qt {

// The console's small windows, each in its view, owned by `parent`.
struct SmallWindowViews {
    // Members are built in declaration order, each from its console form and `parent`.
    SmallWindowViews(Console& console, QWidget* parent)
        : ranges{console.ip_address, parent},
          disconnect{console.disconnect, parent},
          countdown{console.waiting, parent},
          progress{console.process_form, parent},
          key_in{console.key_in_dialog, parent},
          port_dialog{console.port_dialog, parent},
          about{console.about_dialog, parent} {}

    IpAddressView ranges;
    DisconnectView disconnect;
    WaitingView countdown;
    ProcessFormView progress;
    KeyInDialogView key_in;
    PortDialogView port_dialog;
    AboutDialogView about;
};

}  // namespace talvern::qt
