#pragma once

#include "ArrayController.h"
#include "DirectoryJson.h"
#include "Offer.h"

#include <QDialog>
#include <QMainWindow>
#include <memory>

namespace Ui {
class MainWindow;
class InfoSheet;
} // namespace Ui

class ListView;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QMenu;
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
    QAction *helpAction() const;
    QAction *checkForUpdatesAction() const;
    QAction *infoAction() const;
    QAction *openAction() const;
    QAction *expoAction() const;
    QAction *impoAction() const;
    QAction *ruinAction() const;
    QAction *importPlaylistAction() const;
    QAction *addStationAction() const;
    // Ctrl+V on the table.
    QAction *pasteAction() const { return m_paste; }
    QAction *dialAction() const;
    QAction *volumeUpAction() const;
    QAction *volumeDownAction() const;
    QAction *findStationsAction() const;
    // Under the table: what the stream plays, and the volume.
    QLabel *titleLine() const;
    QSlider *volumeSlider() const;
    // Beside them: the play command's button and the name of the station that plays.
    QToolButton *playButton() const;
    QMenu *stationMenu() const;
    QLabel *stationLine() const;

    // The info sheet and its parts, made at the first call: the sheet's standard buttons
    // alone would cost the start several milliseconds.
    QDialog *info();
    QLineEdit *name();
    QLineEdit *wloc();
    QComboBox *cbox();
    QDialogButtonBox *infoButtons();

Q_SIGNALS:
    // Stations dragged from the directory window onto the window or the table.
    void directoryStationsDropped(const QList<DirectoryEntry> &entries);
    // Files and links dropped anywhere on the window, the table included, in the order of
    // the drag.
    void dropped(const QList<Offer> &offers);
    // The info sheet was made, at the first call of info() or of one of its parts.
    void infoSheetMade();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::MainWindow> m_ui;
    Ui::InfoSheet &infoSheet();

    std::unique_ptr<Ui::InfoSheet> m_infoUi;
    ArrayController *m_bank;
    QDialog *m_info = nullptr;
    QAction *m_paste;
};
