#pragma once

#include "platform/ArrayController.h"

#include <QDialog>
#include <QMainWindow>
#include <memory>

namespace Ui {
class MainWindow;
class InfoSheet;
} // namespace Ui

class ListView;
class QComboBox;
class QLineEdit;
class BusyIndicator;

// The interface: the main window with the station table, the tag menu and the spinner, the
// station list behind the table, and the info sheet, all built from the interface files.
// It owns them; the controllers reach them through weak references.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    ArrayController *bank() const { return m_bank; }
    ListView *table() const;
    QComboBox *tags() const;
    BusyIndicator *spin() const;
    QAction *quitAction() const;
    QAction *dialAction() const;

    QDialog *info() const { return m_info; }
    QLineEdit *name() const;
    QLineEdit *wloc() const;
    QComboBox *cbox() const;

private:
    std::unique_ptr<Ui::MainWindow> m_ui;
    std::unique_ptr<Ui::InfoSheet> m_infoUi;
    ArrayController *m_bank;
    QDialog *m_info;
};
