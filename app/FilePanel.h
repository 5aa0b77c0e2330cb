#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The file panels of the station file and of the iTunes import.
namespace FilePanel {

// A window-modal file panel that deletes itself once answered: its title is the translated
// message, its filter the translated name of the files with that suffix.
QFileDialog *make(QWidget *window, const char *message, const char *filter, const QString &suffix);

// The log line of a chosen file that holds no stations.
QString notAppropriate();

} // namespace FilePanel
