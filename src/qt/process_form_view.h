#pragma once

#include "qt/form_dialog.h"

namespace talvern {
class ProcessForm;
}

namespace talvern::qt {

// The progress window: no close box, a percentage bar and "Cancel".
class ProcessFormView : public FormDialog {
public:
    ProcessFormView(ProcessForm& form, QWidget* owner);
};

}  // namespace talvern::qt
