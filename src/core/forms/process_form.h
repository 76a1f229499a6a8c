#pragma once

#include "core/forms/controls.h"

namespace talvern {

// The progress window of long operations, with its "Cancel" button.
class ProcessForm : public Form {
public:
    ProcessForm();

    static constexpr int progressMax = 24;

    Label Label1{"Label1", "Processing ........."};
    ProgressBar ProgressBar1{"ProgressBar1"};
    Button Command1{"Command1", "Cancel"};
};

}  // namespace talvern
