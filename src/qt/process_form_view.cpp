/*
 * Lays out the progress dialog for a ProcessForm: the form's label, a percentage progress bar and
 * a right-aligned cancel button, each made from the form's control. bind_form then ties the dialog
 * to the form.
 */
#include "qt/process_form_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/process_form.h"
#include "qt/widget_bindings.h"

namespace talvern::qt {

ProcessFormView::ProcessFormView(ProcessForm& form, QWidget* owner) : FormDialog(form, owner) {
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize keeps the dialog at its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(make_label(form.Label1, this));
    QProgressBar* bar = make_progress_bar(form.ProgressBar1, this);
    bar->setFormat(QStringLiteral("%p%"));
    bar->setTextVisible(true);
    bar->setMinimumWidth(280);
    bar->setAccessibleName(QStringLiteral("Progress"));
    layout->addWidget(bar);
    QPushButton* cancel = make_button(form.Command1, this);
    // With auto-default off, the cancel button does not become the default button when it has
    // focus.
    cancel->setAutoDefault(false);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    bind_form(form, *this);
}

}  // namespace talvern::qt
