#include "core/forms/select_link_form.h"

namespace talvern {

SelectLinkForm::SelectLinkForm() : Form("SelectLink", "Talvern KRV824 GUI") {
    Command3.set_visible(false);
    ProgressBar1.set_visible(false);
    // The scan time-out lies below the visible area: the operator never sees it.
    Label3.set_visible(false);
    Text1.set_visible(false);
}

}  // namespace talvern
