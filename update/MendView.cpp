/*
 * Builds a hidden update panel at construction and brings it up when a background check finds a
 * newer version. setOutlets() has to come before awakeFromNib(), because the check starts only
 * when the defaults store is known and its "NU" is nonzero. The answer travels from the worker
 * thread to present() through the main thread's event queue.
 */
#include "MendView.h"

#include "Localization.h"
#include "UserDefaults.h"

#include "ui_UpdatePanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>

MendView::MendView(UpdateCheck check, QWidget *parent) : QWidget(parent), m_check(std::move(check))
{
    hide();
    auto *panel = new QDialog(this);
    // The Ui struct ends with the constructor, but the widgets it made belong to the panel, so the
    // pointers taken from it outlive it.
    Ui::UpdatePanel ui;
    ui.setupUi(panel);
    unew = panel;
    uicn = ui.uicn;
    m_detail = ui.detail;
    connect(ui.revsButton, &QPushButton::clicked, this, [this] { revs(); });
}

MendView::~MendView()
{
    m_cancel->store(true);
}

void MendView::setOutlets(UserDefaults *defaults, QAction *checkAtStart)
{
    m_defaults = defaults;
    m_checkAtStart = checkAtStart;
    if (!m_checkAtStart)
        return;
    m_checkAtStart->setCheckable(true);
    // Set before the connection is made, so that loading the stored state does not write it back.
    m_checkAtStart->setChecked(m_defaults && m_defaults->value(QStringLiteral("NU")).toLongLong());
    connect(m_checkAtStart, &QAction::toggled, this, [this](bool on) {
        if (m_defaults)
            m_defaults->setValue(QStringLiteral("NU"), on ? 1 : 0);
    });
}

void MendView::awakeFromNib()
{
    if (!m_defaults || m_defaults->value(QStringLiteral("NU")).toLongLong() == 0)
        return;

    // The task has its own copy of the check and of the cancel flag. It reaches the view only
    // from the main thread, through a guard that is empty once the view is gone.
    m_threads.start([check = m_check, cancel = m_cancel, view = QPointer<MendView>(this)] {
        const QString version = check.offeredVersion(cancel.get());
        if (version.isEmpty())
            return;
        // Posted to qApp because the view may be gone by now; the guard is tested on the thread
        // that also destroys the view.
        QMetaObject::invokeMethod(
            qApp,
            [view, version] {
                if (view)
                    view->present(version);
            },
            Qt::QueuedConnection);
    });
}

void MendView::present(const QString &version)
{
    if (m_detail && !version.isEmpty())
        m_detail->setText(
            Localization::string(QT_TRANSLATE_NOOP("Velmora", "Version %1 is available."))
                .arg(version) +
            u' ' + m_detail->text());
    if (uicn)
        uicn->setPixmap(QIcon(QStringLiteral(":/velmora.svg")).pixmap(uicn->size()));
    if (unew) {
        unew->show();
        unew->raise();
        unew->activateWindow();
    }
}

void MendView::revs(QObject *)
{
    QDesktopServices::openUrl(m_check.productPage());
}
