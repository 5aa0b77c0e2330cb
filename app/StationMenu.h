#pragma once

#include <QObject>
#include <QPointer>

class ListView;
class QAction;
class QMenu;

// The station table's context menu: play or stop, the info sheet, renaming in place (F2 too),
// copying the stream's URL and removal with the Delete key's confirmation. It acts on the
// selected stations, as the menus and keys do; a right click selects the row under it first.
class StationMenu : public QObject
{
    Q_OBJECT

public:
    StationMenu(ListView *table, QAction *dial, QAction *info, QObject *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    QAction *renameAction() const { return m_rename; }
    QAction *copyUrlAction() const { return m_copyUrl; }
    QAction *removeAction() const { return m_remove; }

private:
    void popUp(const QPoint &position);
    void copyUrls();

    QPointer<ListView> m_table;
    QMenu *m_menu;
    QAction *m_rename;
    QAction *m_copyUrl;
    QAction *m_remove;
};
