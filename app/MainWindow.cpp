#include "app/MainWindow.h"

#include "ui_InfoSheet.h"
#include "ui_MainWindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()),
      m_infoUi(std::make_unique<Ui::InfoSheet>()), m_bank(new ArrayController(this)),
      m_info(new QDialog(this))
{
    m_ui->setupUi(this);
    m_infoUi->setupUi(m_info);
    m_info->setWindowModality(Qt::WindowModal);
    setWindowIcon(QIcon(QStringLiteral(":/velmora.svg")));

    // The objects of the interface are ready: wake the ones with behaviour of their own.
    m_ui->table->setOutlets(m_bank, m_ui->tags, m_ui->spin);
    m_ui->table->setFocus();
}

MainWindow::~MainWindow() = default;

ListView *MainWindow::table() const
{
    return m_ui->table;
}

QComboBox *MainWindow::tags() const
{
    return m_ui->tags;
}

BusyIndicator *MainWindow::spin() const
{
    return m_ui->spin;
}

QAction *MainWindow::quitAction() const
{
    return m_ui->quitAction;
}

QAction *MainWindow::dialAction() const
{
    return m_ui->dialAction;
}

QLineEdit *MainWindow::name() const
{
    return m_infoUi->name;
}

QLineEdit *MainWindow::wloc() const
{
    return m_infoUi->wloc;
}

QComboBox *MainWindow::cbox() const
{
    return m_infoUi->cbox;
}
