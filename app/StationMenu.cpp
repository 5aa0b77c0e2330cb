#include "StationMenu.h"

#include "ListView.h"
#include "Localization.h"
#include "Station.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

StationMenu::StationMenu(ListView *table, QAction *dial, QAction *info, QObject *parent)
    : QObject(parent), m_table(table), m_menu(new QMenu(table))
{
    m_rename = new QAction(Localization::string(QT_TRANSLATE_NOOP("Velmora", "&Rename")), table);
    m_rename->setShortcut(Qt::Key_F2);
    m_rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    table->addAction(m_rename);
    connect(m_rename, &QAction::triggered, this, [this] {
        if (m_table)
            m_table->editName();
    });
    m_copyUrl =
        new QAction(Localization::string(QT_TRANSLATE_NOOP("Velmora", "&Copy Stream URL")), this);
    connect(m_copyUrl, &QAction::triggered, this, &StationMenu::copyUrls);
    m_remove = new QAction(Localization::string(QT_TRANSLATE_NOOP("Velmora", "Re&move…")), this);
    connect(m_remove, &QAction::triggered, this, [this] {
        if (m_table)
            m_table->removeSelected();
    });

    m_menu->addAction(dial);
    m_menu->addAction(info);
    m_menu->addSeparator();
    m_menu->addAction(m_rename);
    m_menu->addAction(m_copyUrl);
    m_menu->addSeparator();
    m_menu->addAction(m_remove);

    // F2 works whatever the last menu showed.
    connect(m_menu, &QMenu::aboutToHide, this, [this] { m_rename->setEnabled(true); });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &StationMenu::popUp);
}

void StationMenu::popUp(const QPoint &position)
{
    if (!m_table || !m_table->bank)
        return;
    // The view selects the row under a right click already; the keyboard's menu key opens the
    // menu on the selection as it is.
    // Without a station the actions on one are greyed; the menu bar's info item is shared and
    // stays as it is.
    const bool selected = m_table->bank->selectionIndex() != ArrayController::NotFound;
    for (QAction *action : {m_rename, m_copyUrl, m_remove})
        action->setEnabled(selected);
    m_menu->popup(m_table->viewport()->mapToGlobal(position));
}

void StationMenu::copyUrls()
{
    if (!m_table || !m_table->bank)
        return;
    QStringList urls;
    for (const RecordRef &record : m_table->bank->selectedObjects())
        urls.append(record->string(Station::Uris));
    if (!urls.isEmpty())
        QGuiApplication::clipboard()->setText(urls.join(u'\n'));
}
