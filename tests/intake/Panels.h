#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

// The file panel on screen, found as the user sees it: a visible top-level window.
inline QFileDialog *openPanel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *panel = qobject_cast<QFileDialog *>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

// Types the name into the panel's name field and presses its default button, as the user does.
inline void answer(QFileDialog *panel, const QString &folder, const QString &name)
{
    panel->setDirectory(folder);
    auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    field->setText(name);
    auto *buttons = panel->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QPushButton *confirm =
        buttons->button(panel->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open);
    confirm->click();
    QApplication::processEvents();
}
