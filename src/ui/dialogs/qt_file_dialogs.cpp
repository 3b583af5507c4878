#include "qt_file_dialogs.h"

#include <QComboBox>
#include <QFileDialog>

namespace zendrell::ui {

void QtFileDialogs::prepare(QFileDialog& dialog, Kind kind, const FileDialogSettings& settings)
{
    dialog.setWindowTitle(settings.title);
    // Qt's own dialog: its filter list can show the entries as written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(settings.folder);
    // Open accepts a name with no file behind it; save asks before
    // replacing a file that is there.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, kind == Kind::Open);

    const QStringList descriptions = settings.filterDescriptions();
    const QStringList patterns = settings.filterPatterns();
    QStringList filters;
    for (qsizetype i = 0; i < descriptions.size(); ++i) {
        // Qt takes the patterns from the parentheses of the entry.
        const QString tail = QStringLiteral("(%1)").arg(patterns[i]);
        filters << (descriptions[i].endsWith(tail) ? descriptions[i] : descriptions[i] + u' ' + tail);
    }
    dialog.setNameFilters(filters);
    // The dialog keeps each entry with its blanks run together, and selects
    // an entry only by that text.
    dialog.selectNameFilter(dialog.nameFilters().value(settings.filterIndex - 1));
    if (auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < list->count() && i < descriptions.size(); ++i)
            list->setItemText(i, descriptions[i]);
    }
    dialog.setDefaultSuffix(settings.defaultExtension);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
}

std::optional<QString> QtFileDialogs::choose(Kind kind, const FileDialogSettings& settings)
{
    QFileDialog dialog(window_);
    prepare(dialog, kind, settings);
    if (beforeShow)
        beforeShow(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace zendrell::ui
