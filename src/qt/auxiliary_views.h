#pragma once

#include <QWidget>

namespace talvern {
class Console;
}

namespace talvern::qt {

class QtOperatorHost;

// The views of the console's small windows (countdown, progress, the two
// description dialogs and the About box), owned by `owner` and attached to
// `host` so that they can be shown modally.
void make_auxiliary_views(Console& console, QtOperatorHost& host, QWidget& owner);

}  // namespace talvern::qt
