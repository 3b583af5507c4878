#include "ui/open_file_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QStringList>

namespace zendrell::ui {

QString OpenFileDialog::choose(QWidget* parent, const QString& title, Filter entry, const QString& defaultSuffix)
{
    const QStringList filters{QStringLiteral("Controller Program Files (*.prg)"),
                              QStringLiteral("Program Code Files (*.cde)"), QStringLiteral("Sound  (*.wav)")};
    QFileDialog dialog(parent, title, QCoreApplication::applicationDirPath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[static_cast<int>(entry)]);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!proposed_.isEmpty())
        dialog.selectFile(proposed_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    proposed_ = dialog.selectedFiles().constFirst();
    return proposed_;
}

} // namespace zendrell::ui
