/*
 * Carries the console's operator requests into Qt dialogs: message boxes, an open dialog, a save
 * dialog and modal forms. qt_file_filter converts the pipe-separated filter text, and both file
 * dialogs use its result. A form needs attach before show_modal, which otherwise stops the program
 * with qFatal. show_modal turns a nested QEventLoop, and the listener added by attach quits it
 * once the form is hidden. Nested waits on the same form are chained through Modal::loop.
 */
#include "qt/qt_operator_host.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <utility>

#include "core/forms/controls.h"
#include "qt/text_codec.h"

namespace talvern::qt {

// Parts are taken in pairs of name and patterns, and a last unpaired part is dropped. From
// "Firmware (*.s99)|*.s99;*.S99", the name is cut at its last '(' to "Firmware" and the patterns
// are rebuilt, giving "Firmware (*.s99 *.S99)".
QString qt_file_filter(const std::string& filter) {
    const QStringList parts = from_cp1252(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0) name.truncate(open);
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        filters << name.trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

void QtOperatorHost::attach(Form& form, QWidget& view) {
    modals_[&form].view = &view;
    // The form is looked up each time it changes, so the listener quits only the innermost running
    // wait. While no show_modal wait is running, hiding the form does nothing here.
    form.add_listener([this, f = &form] {
        const auto it = modals_.find(f);
        if (!f->visible() && it != modals_.end() && it->second.loop) it->second.loop->quit();
    });
}

MessageAnswer QtOperatorHost::message_box(const std::string& text, const std::string& title, MessageButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, from_cp1252(title), from_cp1252(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    switch (buttons) {
        case MessageButtons::ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        case MessageButtons::ok_cancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case MessageButtons::yes_no:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
        case MessageButtons::yes_no_default_no:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
    }
    // Any result not listed, Ok among them, maps to ok.
    switch (box.exec()) {
        case QMessageBox::Cancel: return MessageAnswer::cancel;
        case QMessageBox::Yes: return MessageAnswer::yes;
        case QMessageBox::No: return MessageAnswer::no;
        default: return MessageAnswer::ok;
    }
}

std::string QtOperatorHost::open_file(const OpenFileRequest& request) {
    // Qt's own dialog matches the filter patterns without regard to case
    // ("*.S99" lists "fw.s99"), as the platform's dialogs do not everywhere.
    QFileDialog dialog(QApplication::activeWindow(), from_cp1252(request.title),
                       QFile::decodeName(request.initial_folder.c_str()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = qt_file_filter(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    // filter_index counts from 1. An index outside the list leaves the dialog's own choice of
    // filter.
    if (request.filter_index >= 1 && request.filter_index <= filters.size())
        dialog.selectNameFilter(filters[request.filter_index - 1]);
    dialog.setDefaultSuffix(from_cp1252(request.default_extension));
    // Cancelling, or choosing no file, yields an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

std::string QtOperatorHost::save_file(const OpenFileRequest& request) {
    const QString path = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), from_cp1252(request.title), QFile::decodeName(request.initial_folder.c_str()),
        qt_file_filter(request.filter), nullptr, QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog gives an empty QString and so an empty path. encodeName matches the
    // decodeName applied to the folder.
    return QFile::encodeName(path).toStdString();
}

void QtOperatorHost::show_modal(Form& form) {
    const auto it = modals_.find(&form);
    if (it == modals_.end() || !it->second.view) {
        qFatal("No view is attached to the form %s", form.name().c_str());
    }
    Modal& modal = it->second;
    QWidget& view = *modal.view;
    if (view.windowModality() != Qt::ApplicationModal) {
        // Qt applies a window's modality when it is shown: a view already
        // shown without it is shown again.
        const bool shown = view.isVisible();
        view.hide();
        view.setWindowModality(Qt::ApplicationModal);
        view.setVisible(shown);
    }
    form.show();
    // show() can leave the form hidden, for instance when a listener hides it at once. In that
    // case there is no wait.
    if (!form.visible()) return;
    QEventLoop loop;
    // The wait further out is kept, so a nested show_modal of the same form restores it when it
    // returns.
    QEventLoop* outer = std::exchange(modal.loop, &loop);
    loop.exec();
    modal.loop = outer;
    // A loop quit while the form stays visible returns with the view still application-modal.
    if (form.visible()) return;
    // Hidden: a wait further out on the same form ends too, and a later
    // showing without this host is not modal.
    if (outer) outer->quit();
    // view is a QPointer, so a view deleted during the wait is skipped.
    if (modal.view) modal.view->setWindowModality(Qt::NonModal);
}

}  // namespace talvern::qt
