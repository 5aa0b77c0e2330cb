/*
 * Prepares a window-modal file dialog that deletes itself on closing; the caller still has to open
 * it.
 */
#include "FilePanel.h"

#include "Localization.h"

#include <QFileDialog>

QFileDialog *FilePanel::make(QWidget *window, const char *message, const char *filter,
                             const QString &suffix)
{
    auto *panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setWindowTitle(Localization::string(message));
    // The suffix comes without its dot: "txt" gives a filter ending in " (*.txt)".
    panel->setNameFilter(Localization::string(filter) + QStringLiteral(" (*.") + suffix + u')');
    panel->setDefaultSuffix(suffix);
    return panel;
}

QString FilePanel::notAppropriate()
{
    return QStringLiteral("Not an appropriate format document.");
}
