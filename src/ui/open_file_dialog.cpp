#include "ui/open_file_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QStringList>

namespace zendrell::ui {

QString OpenFileDialog::choose(QWidget* parent, const QString& title, Filter entry, const QString& defaultSuffix)
{
    const QStringList filters{QStringLiteral("Controller Program Files (*.prg)"),
                              QStringLiteral("Program Code Files (*.cde)"), QStringLiteral("Sound  (*.wav)")};
    const auto index = static_cast<qsizetype>(entry);
    QFileDialog dialog(parent, title, QCoreApplication::applicationDirPath());
    // Qt's own dialog, whose filter list can show the entries as written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // The dialog keeps each entry with its blanks run together, and selects
    // an entry only by that text.
    dialog.selectNameFilter(dialog.nameFilters().value(index));
    if (auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < list->count() && i < filters.size(); ++i)
            list->setItemText(i, filters[i]);
    }
    dialog.setDefaultSuffix(defaultSuffix);
    if (!proposed_.isEmpty())
        dialog.selectFile(proposed_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    proposed_ = dialog.selectedFiles().constFirst();
    return proposed_;
}

} // namespace zendrell::ui
