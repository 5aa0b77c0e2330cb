#include "AlertQueue.h"
#include "Files.h"
#include "Harness.h"
#include "Panels.h"
#include "PropertyList.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct Alert
{
    QString text, informative;
    friend bool operator==(const Alert &, const Alert &) = default;
    friend void PrintTo(const Alert &a, std::ostream *os)
    {
        *os << a.text.toStdString() << " / " << a.informative.toStdString();
    }
};

class OpenFilesTest : public ::testing::Test, public Harness
{
protected:
    QString m3u(const QString &name, const QString &url)
    {
        return files.write(name + ".m3u", url.toUtf8() + "\n");
    }
    // The alert on screen, once the window is there for it to open over.
    QMessageBox *firstAlert()
    {
        AlertQueue *queue = AlertQueue::of(window);
        if (!QTest::qWaitFor([&] { return queue->current() || queue->waiting() == 0; }, 30000))
            ADD_FAILURE() << "the alert never showed";
        return queue->current();
    }
    // Answers the alerts one after another as the user does, and tells what each said.
    QList<Alert> answerAlerts()
    {
        QList<Alert> seen;
        while (QMessageBox *box = firstAlert()) {
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            EXPECT_EQ(box->parentWidget(), window);
            // Over the middle of the window (a little above, as the toolkit places dialogs),
            // with the look of the desktop's alerts.
            EXPECT_LE(std::abs(box->geometry().center().x() - window->geometry().center().x()), 2);
            EXPECT_TRUE(window->geometry().contains(box->geometry().center()));
            EXPECT_GE(box->width(), 360);
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_TRUE(box->findChild<QLabel *>("qt_msgbox_label")->font().bold());
            seen.append({box->text(), box->informativeText()});
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
        }
        return seen;
    }
    QStringList castUris()
    {
        QStringList uris;
        for (const QVariant &s : storedCast())
            uris.append(s.toMap().value(Station::Uris).toString());
        return uris;
    }

    Files files;
};

const QString Failed = QStringLiteral("Failed Adding a Station");

TEST_F(OpenFilesTest, AddsNewUrlsAndAlertsEachFailureInFileOrder)
{
    startWith({station("known", "Rock")}, "Rock");
    const QString known = m3u("Again", "http://127.0.0.1/known");
    const QString jazz = files.write("Jazz.FM.pls", "[playlist]\nFile1=http://jazz.example/\n");
    const QString empty = files.write("Empty.m3u", "");
    const QString blues = files.write(
        "Blues.webloc", PropertyList::writeBinary(QVariantMap{{"URL", "http://blues/"}}));
    const QString missing = files.path("Gone.pls");

    delegate->applicationOpenFiles({known, jazz, empty, blues, missing});

    const QVariantList cast = storedCast();
    ASSERT_EQ(cast.size(), 3);
    EXPECT_EQ(cast.at(1).toMap(), (QVariantMap{{"name", "Jazz.FM"},
                                               {"uris", "http://jazz.example/"},
                                               {"kind", "Default"},
                                               {"stat", ""}}));
    EXPECT_EQ(cast.at(2).toMap().value("name"), "Blues");
    // No stream plays: the menu switches to the new stations' tag and the table shows them.
    EXPECT_EQ(menu(), QStringList({"All", "Default", "Rock"}));
    EXPECT_EQ(window->tags()->currentText(), "Default");
    EXPECT_EQ(shownNames(), QStringList({"Jazz.FM", "Blues"}));

    // Every file was handled before the first alert can be answered; they follow in order.
    ASSERT_TRUE(firstAlert());
    EXPECT_EQ(AlertQueue::of(window)->waiting(), 2);
    EXPECT_EQ(answerAlerts(), (QList<Alert>{{Failed, "Again\nURL already exists"},
                                            {Failed, "Empty\nInvalid URL"},
                                            {Failed, "Gone\nInvalid URL"}}));
}

TEST_F(OpenFilesTest, KnownUrlsAreReadOnceBeforeTheFirstFile)
{
    startWith({station("hidden", "Rock")}, "Rock");
    delegate->applicationOpenFiles(
        {m3u("One", "http://same.example/"), m3u("Two", "http://same.example/"),
         m3u("Hidden", "http://127.0.0.1/hidden"), m3u("Case", "HTTP://same.example/"),
         m3u("Slash", "http://same.example")});
    EXPECT_EQ(castUris(),
              QStringList({"http://127.0.0.1/hidden", "http://same.example/",
                           "http://same.example/", "HTTP://same.example/", "http://same.example"}));
    EXPECT_EQ(answerAlerts(), (QList<Alert>{{Failed, "Hidden\nURL already exists"}}));

    delegate->applicationOpenFiles({files.path("One.m3u")});
    EXPECT_EQ(answerAlerts(), (QList<Alert>{{Failed, "One\nURL already exists"}}));
    EXPECT_EQ(castUris().size(), 5);
}

TEST_F(OpenFilesTest, NothingAddedStillRebuildsAndFilters)
{
    startWith({station("a", "Jazz"), station("b", "Rock")}, "Rock");
    window->bank()->setValue(window->bank()->content().at(0), Station::Kind, "Blues");
    delegate->applicationOpenFiles({});
    EXPECT_EQ(menu(), QStringList({"All", "Blues", "Rock"}));
    EXPECT_EQ(window->tags()->currentText(), "Rock"); // no "Default" item to switch to
    EXPECT_EQ(shownNames(), QStringList{"b"});
    EXPECT_EQ(AlertQueue::of(window)->current(), nullptr);

    delegate->applicationOpenFiles({files.write("Bad.webloc", "junk")});
    EXPECT_EQ(window->tags()->currentText(), "Rock");
    EXPECT_EQ(answerAlerts(), (QList<Alert>{{Failed, "Bad\nInvalid URL"}}));
}

TEST_F(OpenFilesTest, FilesThatStartTheProgramComeBeforeTheLaunchSteps)
{
    writeStore({{"cast", QVariantList{station("a", "Rock")}}, {"held", "Rock"}},
               PropertyList::Format::Binary);
    program = std::make_unique<Program>(std::make_unique<UserDefaults>(storePath()));
    window = &program->window;
    delegate = &program->delegate;
    program->launch({m3u("New", "http://new.example/"), files.write("Bad.pls", "")});
    // The launch restored the saved tag after the files switched the menu to "Default".
    EXPECT_EQ(window->tags()->currentText(), "Rock");
    EXPECT_EQ(shownNames(), QStringList{"a"});
    EXPECT_EQ(castUris(), QStringList({"http://127.0.0.1/a", "http://new.example/"}));
    // The alert waited for the window.
    EXPECT_EQ(answerAlerts(), (QList<Alert>{{Failed, "Bad\nInvalid URL"}}));
}

// A drag as the desktop delivers it: enter, move, drop, on the widget under the pointer.
bool drop(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

TEST_F(OpenFilesTest, FilesDroppedOnTheTableOrTheWindowAreOpened)
{
    start();
    EXPECT_TRUE(
        drop(window->table()->viewport(),
             {QUrl::fromLocalFile(m3u("One", "http://one.example/")), QUrl("http://not.a.file/"),
              QUrl::fromLocalFile(m3u("Two", "http://two.example/"))}));
    EXPECT_TRUE(drop(window->tags(), {QUrl::fromLocalFile(m3u("Three", "http://three.example/"))}));
    // A link among the files is a station of its own, in its place.
    EXPECT_EQ(castUris(), QStringList({"http://one.example/", "http://not.a.file/",
                                       "http://two.example/", "http://three.example/"}));
    // What is neither a local file nor a stream is no drop of ours.
    EXPECT_FALSE(drop(window->table()->viewport(), {QUrl("ftp://four.example/")}));
    EXPECT_EQ(castUris().size(), 4);
}

// A file dropped on the list as it is shown is one row more for the table: no new
// arrangement of the whole list, and the selection moves once, to the new row.
TEST_F(OpenFilesTest, ADroppedFileIsOneRowMoreForTheTable)
{
    QVariantList stations;
    for (int i = 0; i < 1000; ++i)
        stations.append(station(QString::number(i), Station::DefaultTag));
    startWith(stations, Station::DefaultTag);
    QAbstractItemModel *model = window->table()->model();
    QItemSelectionModel *selection = window->table()->selectionModel();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy selected(selection, &QItemSelectionModel::selectionChanged);

    EXPECT_TRUE(drop(window->table()->viewport(),
                     {QUrl::fromLocalFile(m3u("New", "http://new.example/"))}));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1000);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1000);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(selected.size(), 1);
    ASSERT_EQ(selection->selectedRows().size(), 1);
    EXPECT_EQ(selection->selectedRows().at(0).row(), 1000);
    EXPECT_EQ(model->rowCount(), 1001);
}

TEST_F(OpenFilesTest, OpenMenuTakesSeveralFilesThroughTheDialog)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    start();
    m3u("One", "http://one.example/");
    files.write("Two.pls", "File1=http://two.example/\n");
    window->openAction()->trigger();
    QFileDialog *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    answer(panel, files.folder(), QStringLiteral("\"Two.pls\" \"One.m3u\""));
    EXPECT_EQ(castUris(), QStringList({"http://two.example/", "http://one.example/"}));

    // Cancelled: nothing changes.
    window->openAction()->trigger();
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    panel->reject();
    QApplication::processEvents();
    EXPECT_EQ(castUris().size(), 2);
}

} // namespace
