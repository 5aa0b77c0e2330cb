#pragma once

#include "Harness.h"

#include "KeyValueObserver.h"

#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

// Counts the list's reported changes, as the delegate receives them.
class ChangeCounter : public KeyValueObserver
{
public:
    void observeValueForKeyPath(const QString &, QObject *) override { ++changes; }
    int changes = 0;
};

// The program on five stations 'a' to 'e', the table and its list at hand.
class TableFixture : public ::testing::Test, public Harness
{
protected:
    void startWith(const QVariantList &cast, const QVariant &held = {})
    {
        Harness::startWith(cast, held);
        table = window->table();
        bank = window->bank();
        bank->addObserver(&counter, QStringLiteral("arrangedObjects.kind"));
    }
    void startWithFive()
    {
        startWith({station("a", "Jazz"), station("b", "Rock"), station("c", "Jazz"),
                   station("d", "Rock"), station("e", "Jazz")});
    }
    void TearDown() override
    {
        if (bank)
            bank->removeObserver(&counter, QStringLiteral("arrangedObjects.kind"));
    }

    QStringList storedNames()
    {
        QStringList names;
        for (const QVariant &s : storedCast())
            names.append(s.toMap().value(Station::Name).toString());
        return names;
    }
    QStringList contentNames() const
    {
        QStringList names;
        for (const RecordRef &r : bank->content())
            names.append(r->string(Station::Name));
        return names;
    }

    // The confirmation sheet now on the main window, if one shows.
    QMessageBox *sheet() const
    {
        for (QMessageBox *box : window->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    QPoint middleOf(int row) const
    {
        return table->visualRect(table->model()->index(row, 1)).center();
    }

    // A drop on the table's viewport as the window hands it over: enter, move, drop.
    bool dropAt(const QMimeData *data, const QPoint &at)
    {
        QWidget *viewport = table->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }

    ListView *table = nullptr;
    ArrayController *bank = nullptr;
    ChangeCounter counter;
};
