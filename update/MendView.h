#pragma once

#include "UpdateCheck.h"
#include "WorkerThreads.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class UserDefaults;

// Holds the update check and opens the product page. A view without drawing of its own; it
// builds the update panel from its interface file and shows it when the product site
// announces a newer version.
class MendView : public QWidget
{
    Q_OBJECT

public:
    explicit MendView(UpdateCheck check = UpdateCheck(), QWidget *parent = nullptr);
    ~MendView() override;

    // The store holding "NU", and the menu item that switches the check at start on and off.
    void setOutlets(UserDefaults *defaults, QAction *checkAtStart);
    // Reads "NU"; when it is set, starts the check on a thread of the view's own and returns.
    void awakeFromNib();
    // Waits until a check started here has ended; its answer then waits in the event queue.
    void waitForCheck() { m_threads.waitForDone(); }

    // revs: opens the product page in the default browser.
    void revs(QObject *sender = nullptr);

    QPointer<QDialog> unew; // unew: the update panel, telling of the new version
    QPointer<QLabel> uicn;  // uicn: the panel's image of the application's icon

private:
    // The panel, naming the version on offer.
    void present(const QString &version);

    UpdateCheck m_check;
    UserDefaults *m_defaults = nullptr;
    QPointer<QAction> m_checkAtStart;
    QPointer<QLabel> m_detail;
    // Tells a check still waiting for the network that nobody wants its answer any more, so
    // that quitting does not wait for the time-out.
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    // Last, so that it goes first: after the destructor has cancelled the check, it waits for
    // the check to give up.
    WorkerThreads m_threads{1};
};
