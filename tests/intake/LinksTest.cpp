/*
 * Gives the program links in the ways a user can: through the Add Station dialog, by drag and
 * drop, from the clipboard, as an imported playlist and on the command line. Most tests act on the
 * window of a program running inside the test, then read the stored stations back with cast(),
 * castUris() and castNames(). Links that are refused or already known show up in answerAlerts(),
 * which has to run before a test ends its check of them. The command-line tests start the real
 * executable on the same configuration folder and poll the store until the stations arrive.
 */
#include "AddStationDialog.h"
#include "AlertQueue.h"
#include "FileName.h"
#include "Files.h"
#include "Harness.h"
#include "Panels.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Stations given as people give them: typed in, pasted, dragged from a browser, named on the
// command line, or a whole playlist at once.
class LinksTest : public ::testing::Test, public Harness
{
protected:
    // Reads what was stored, not what the table shows, so it also sees stations that other
    // processes add and ones the current tag hides.
    QList<QVariantMap> cast()
    {
        QList<QVariantMap> stations;
        for (const QVariant &s : storedCast())
            stations.append(s.toMap());
        return stations;
    }
    QStringList castUris()
    {
        QStringList uris;
        for (const QVariantMap &s : cast())
            uris.append(s.value(Station::Uris).toString());
        return uris;
    }
    QStringList castNames()
    {
        QStringList names;
        for (const QVariantMap &s : cast())
            names.append(s.value(Station::Name).toString());
        return names;
    }
    // The alerts on screen, answered one after another; their informative texts.
    QStringList answerAlerts()
    {
        QStringList seen;
        AlertQueue *queue = AlertQueue::of(window);
        // An alert opens once the window is on screen, after the call that began it.
        const auto next = [queue] {
            // Ends in one of two ways: an alert is up, or none is waiting any more. In the second
            // case current() is null, and that ends the loop below.
            if (!QTest::qWaitFor([queue] { return queue->current() || queue->waiting() == 0; },
                                 30000))
                ADD_FAILURE() << "an alert never showed";
            return queue->current();
        };
        while (QMessageBox *box = next()) {
            EXPECT_EQ(box->text(), "Failed Adding a Station");
            seen.append(box->informativeText());
            // Return presses the default button. The events are then processed so that the closed
            // alert is gone before the next one is looked for.
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
        }
        return seen;
    }
    AddStationDialog *addStationDialog()
    {
        window->addStationAction()->trigger();
        // The action has to return while the dialog is still open. Dialogs closed earlier in the
        // test may still exist, so just a visible one counts; null means that none opened.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<AddStationDialog *>(widget);
                dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    RecordRef selected() const
    {
        const QList<RecordRef> records = window->bank()->selectedObjects();
        // A null reference stands for an empty selection, which the callers have to test for
        // before they use it.
        return records.isEmpty() ? RecordRef() : records.first();
    }

    Files files;
};

TEST_F(LinksTest, AddStationTakesATypedUrlOnceItPlays)
{
    startWith({station("a", "Rock"), station("b", "Jazz")}, "Rock");
    AddStationDialog *dialog = addStationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    auto *url = dialog->findChild<QLineEdit *>("url");
    auto *name = dialog->findChild<QLineEdit *>("name");
    auto *tag = dialog->findChild<QComboBox *>("tag");
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(url && name && tag && ok);
    EXPECT_EQ(tag->currentText(), "Default");
    // The tags come sorted, though the stations were given as Rock, then Jazz.
    EXPECT_EQ(QStringList({tag->itemText(0), tag->itemText(1)}), QStringList({"Jazz", "Rock"}));

    // OK waits for an absolute URL of a scheme that plays.
    const QList<std::pair<QString, bool>> typed{
        {"", false},
        {"radio.example/live", false},
        {"ftp://radio.example/live", false},
        {"http://", false},
        {"mailto:desk@radio.example", false},
        {"mms://radio.example/live", true},
        {" https://radio.example:8000/live ", true},
    };
    // The last row has to be a valid URL: it stays in the field and is what OK adds below. Its
    // spaces at both ends do not reach the stored station.
    for (const auto &[text, enabled] : typed) {
        // keyClicks() adds to the text that is there, so the previous row has to go first.
        url->clear();
        QTest::keyClicks(url, text);
        EXPECT_EQ(ok->isEnabled(), enabled) << text.toStdString();
    }
    tag->setEditText("News");
    ok->click();
    QApplication::processEvents();

    // No name typed: the host's. The menu shows the new tag, the table the new row selected.
    EXPECT_EQ(cast().last(), (QVariantMap{{"name", "radio.example"},
                                          {"uris", "https://radio.example:8000/live"},
                                          {"kind", "News"},
                                          {"stat", ""}}));
    EXPECT_EQ(menu(), QStringList({"All", "Jazz", "News", "Rock"}));
    EXPECT_EQ(window->tags()->currentText(), "News");
    EXPECT_EQ(shownNames(), QStringList{"radio.example"});
    ASSERT_TRUE(selected());
    EXPECT_EQ(selected()->string(Station::Uris), "https://radio.example:8000/live");

    // A URL the list knows: the known file's alert, and nothing added.
    dialog = addStationDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>("name")->setText("Again");
    // The address that station("a", ...) was given at the start.
    QTest::keyClicks(dialog->findChild<QLineEdit *>("url"), "http://127.0.0.1/a");
    QTest::keyClick(dialog->findChild<QLineEdit *>("url"), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(answerAlerts(), QStringList{"Again\nURL already exists"});
    // The two stations from the start and the one added above.
    EXPECT_EQ(cast().size(), 3);

    // Cancelled: nothing.
    dialog = addStationDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit *>("url"), "http://new.example/");
    QTest::keyClick(dialog, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(cast().size(), 3);
}

// A drag as the desktop delivers it, onto the table: enter, move, drop.
bool drop(QWidget *target, QMimeData *data)
{
    // The events are sent one by one without a real drag. A target that refuses the enter event
    // gets neither move nor drop, as on a desktop. The data stays the caller's and has to live
    // until this returns.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

QByteArray utf16(const QString &text)
{
    // No byte order mark goes ahead of the text, because the encoder writes one just when asked to
    // with WriteBom.
    return QStringEncoder(QStringConverter::Utf16LE).encode(text);
}

TEST_F(LinksTest, LinksDraggedFromABrowserBecomeStations)
{
    startWith({station("a", "Rock")}, "Rock");
    struct Drag
    {
        const char *what;
        std::function<void(QMimeData &)> fill;
    };
    // The first drag offers the same link in two formats, and it may be added just once. Its
    // second pair has no title, so that station is named after its host. In the plain text the
    // link ends ahead of the comma.
    const QList<Drag> drags{
        // Firefox: UTF-16 pairs of URL and title, and the plain list beside them.
        {"moz-url",
         [](QMimeData &d) {
             d.setData("text/x-moz-url", utf16("https://moz.example/live\nMoz Radio\n"
                                               "http://moz.example/second\n"));
             d.setUrls({QUrl("https://moz.example/live")});
         }},
        {"uri-list", [](QMimeData &d) { d.setUrls({QUrl("http://list.example/radio.pls")}); }},
        {"plain text",
         [](QMimeData &d) { d.setText("Listen at https://plain.example/live, it's good"); }},
    };
    for (const Drag &drag : drags) {
        QMimeData data;
        drag.fill(data);
        EXPECT_TRUE(drop(window->table()->viewport(), &data)) << drag.what;
    }
    EXPECT_EQ(castUris(), QStringList({"http://127.0.0.1/a", "https://moz.example/live",
                                       "http://moz.example/second", "http://list.example/radio.pls",
                                       "https://plain.example/live"}));
    EXPECT_EQ(castNames(),
              QStringList({"a", "Moz Radio", "moz.example", "list.example", "plain.example"}));
    // Links that come without a tag are filed under "Default", and the menu moves there.
    EXPECT_EQ(window->tags()->currentText(), "Default");

    // What names no stream is no drop of ours; a known link gets the known file's alert.
    for (const char *text : {"no link here", "ftp://files.example/a.mp3", "mailto:a@b.c"}) {
        QMimeData data;
        data.setText(text);
        EXPECT_FALSE(drop(window->table()->viewport(), &data)) << text;
    }
    QMimeData known;
    known.setUrls({QUrl("http://127.0.0.1/a")});
    // Dropped on the tag menu this time, which takes links as the table does. The drop counts as
    // accepted although the link is known; the alert tells the user.
    EXPECT_TRUE(drop(window->tags(), &known));
    EXPECT_EQ(answerAlerts(), QStringList{"127.0.0.1\nURL already exists"});
    EXPECT_EQ(cast().size(), 5);
}

TEST_F(LinksTest, CtrlVOnTheTablePastesLinksOrCopiedFiles)
{
    start();
    window->show();
    window->activateWindow();
    // Key presses reach the table's paste just when the window is active and the table has the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->table()->setFocus();

    auto *text = new QMimeData;
    text->setText("https://one.example/live\r\nsome words\r\n icy://two.example:8000/ \r\n");
    // The clipboard takes ownership of the data, which is why it is made with new and not deleted
    // here.
    QGuiApplication::clipboard()->setMimeData(text);
    QTest::keyClick(window->table(), Qt::Key_V, Qt::ControlModifier);
    // Each line is looked at by itself: the words between are passed over without an alert, and
    // the spaces around the second link are dropped.
    EXPECT_EQ(castUris(), QStringList({"https://one.example/live", "icy://two.example:8000/"}));

    // Files copied in a file manager: a playlist read by its rule.
    const QString pls = files.write("Copied.pls", "[playlist]\nFile1=http://copied.example/\n");
    auto *copied = new QMimeData;
    copied->setUrls({QUrl::fromLocalFile(pls)});
    QGuiApplication::clipboard()->setMimeData(copied);
    QTest::keyClick(window->table(), Qt::Key_V, Qt::ControlModifier);
    // The third station is named after the playlist file, not after the host of its URL.
    EXPECT_EQ(castNames(), QStringList({"one.example", "two.example", "Copied"}));

    // Nothing to take: nothing happens, no alert.
    auto *words = new QMimeData;
    words->setText("just words");
    QGuiApplication::clipboard()->setMimeData(words);
    QTest::keyClick(window->table(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cast().size(), 3);
    EXPECT_EQ(AlertQueue::of(window)->current(), nullptr);
}

TEST_F(LinksTest, ImportPlaylistMakesAStationOfEveryEntry)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    startWith({station("a", "Rock"), station("b", "Rock")}, "Rock");
    // 40 entries as a directory site exports them: most with a title, two already known,
    // one given twice, one relative.
    QByteArray m3u = "#EXTM3U\r\n";
    // 36 entries, of which numbers 5, 10 and so on up to 35 have no title.
    for (int i = 1; i <= 36; ++i) {
        if (i % 5 != 0)
            m3u += "#EXTINF:-1," + QByteArray("Radio ") + QByteArray::number(i) + "\r\n";
        m3u += "http://dir.example/" + QByteArray::number(i) + "\r\n";
    }
    // With these two, the repeated entry and the relative one the file has 40 entries. Three are
    // known, two from the start and one from earlier in the same file, so 37 are new.
    m3u += "http://127.0.0.1/a\r\n#EXTINF:-1,Known\r\nhttp://127.0.0.1/b\r\n";
    m3u += "http://dir.example/1\r\nlocal/song.mp3\r\n";
    files.write("Top 40.m3u", m3u);

    window->importPlaylistAction()->trigger();
    QFileDialog *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    answer(panel, files.folder(), "Top 40.m3u");

    const QList<QVariantMap> stations = cast();
    // Two stations were there before, so entry n of the playlist is at index n + 1 as long as no
    // entry has been skipped.
    ASSERT_EQ(stations.size(), 2 + 37);
    EXPECT_EQ(stations.at(2), (QVariantMap{{"name", "Radio 1"},
                                           {"uris", "http://dir.example/1"},
                                           {"kind", "Top 40"},
                                           {"stat", ""}}));
    // Without a title: the file's name and the entry's number.
    EXPECT_EQ(stations.at(6).value("name"), "Top 40 5");
    // The number counts the entries of the file, also those left out: this is the 37th station
    // added but entry 40.
    EXPECT_EQ(stations.last().value("name"), "Top 40 40");
    // A relative entry is taken from the folder of the playlist and stored as a file URL.
    EXPECT_EQ(stations.last().value("uris"),
              QUrl::fromLocalFile(files.folder() + "/local/song.mp3").toString());
    EXPECT_EQ(window->statusBar()->currentMessage(), "37 stations added, 3 already known");
    EXPECT_EQ(menu(), QStringList({"All", "Rock", "Top 40"}));
    EXPECT_EQ(window->tags()->currentText(), "Top 40");
    EXPECT_EQ(shownNames().size(), 37);
    EXPECT_EQ(AlertQueue::of(window)->current(), nullptr);

    // The same file again: nothing new, said so; a file without entries: the alert.
    delegate->importPlaylist(files.path("Top 40.m3u"));
    EXPECT_EQ(window->statusBar()->currentMessage(), "0 stations added, 40 already known");
    delegate->importPlaylist(files.write("Empty.pls", "[playlist]\nNumberOfEntries=0\n"));
    // Holds a link, but importing takes playlists and refuses other files.
    delegate->importPlaylist(files.write("Notes.txt", "http://notes.example/"));
    EXPECT_EQ(answerAlerts(), QStringList({"Empty\nInvalid URL", "Notes\nInvalid URL"}));
    EXPECT_EQ(cast().size(), 39);
}

TEST_F(LinksTest, AnEmptyListShowsHowToBegin)
{
    start();
    window->resize(640, 480);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Whether anything is drawn in the middle of the table, where the hint goes.
    auto middleDrawn = [this] {
        QWidget *viewport = window->table()->viewport();
        const QImage image = viewport->grab().toImage();
        // The middle third of the height is searched, so that a row at the top of the table does
        // not count as the hint.
        const QRect middle(0, image.height() / 3, image.width(), image.height() / 3);
        // A pixel near the lower left corner gives the background colour; the test takes any other
        // colour in the middle for something drawn.
        const QRgb base = image.pixel(2, image.height() - 3);
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                if (image.pixel(x, y) != base)
                    return true;
        return false;
    };
    // The hint follows the window's first paint.
    EXPECT_TRUE(QTest::qWaitFor(middleDrawn, 10000));
    EXPECT_TRUE(ListView::emptyHint().contains("Add Station"));

    delegate->applicationOpenFiles({"https://first.example/live"});
    EXPECT_FALSE(middleDrawn());
    // A tag that shows no station is no empty list.
    window->bank()->setFilterPredicate(Predicate("kind MATCHES[c] %@", "Nothing"));
    EXPECT_FALSE(middleDrawn());
}

// The real program, given URLs on its command line, itself and through a running one.
TEST_F(LinksTest, UrlArgumentsAddStationsAlsoThroughARunningVelmora)
{
    // The runtime folder is new and the configuration folder is the one castUris() reads from, so
    // both processes share their state with this test and not with the user's own session.
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(VELMORA_EXECUTABLE, {"https://first.example/live"});
    ASSERT_TRUE(first.waitForStarted());
    // Runs also when an ASSERT leaves the test early. It waits for the end of the process, because
    // the folders that the program uses are removed right after.
    auto cleanup = qScopeGuard([&first] {
        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        first.waitForFinished(30000);
    });
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return castUris() == QStringList{"https://first.example/live"}; }, 30000));

    files.write("Relative.m3u", "http://third.example/\n");
    QProcess second;
    second.setProcessEnvironment(env);
    // "Relative.m3u" can be found from this folder alone, so its path has to be resolved where the
    // second process started and not where the first one runs.
    second.setWorkingDirectory(files.folder());
    second.start(VELMORA_EXECUTABLE, {"icy://second.example:8000/", "Relative.m3u"});
    // The second process has to end by itself with code 0; it is the first one that adds the
    // stations.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QStringList all{"https://first.example/live", "icy://second.example:8000/",
                          "http://third.example/"};
    // The links are handed over to another process, which may store them later than the second one
    // exits, so the test polls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return castUris() == all; }, 30000))
        << castUris().join(' ').toStdString();
    EXPECT_EQ(castNames(), QStringList({"first.example", "second.example", "Relative"}));
}

// A name written under a Latin-1 locale: its bytes go to the system as they are, and the
// station's name shows the byte that is not UTF-8 as U+FFFD.
TEST_F(LinksTest, AFileWhoseNameIsNotUtf8IsAdded)
{
    start();
    // Qt cannot list such names, so the temporary folder cannot remove them: the test does.
    QList<QByteArray> written;
    auto removeWritten = qScopeGuard([&written] {
        for (const QByteArray &path : std::as_const(written))
            ::unlink(path.constData());
    });
    auto writeNamed = [this, &written](const QByteArray &name, const QByteArray &bytes) {
        const QByteArray path = QFile::encodeName(files.folder()) + '/' + name;
        written.append(path);
        // Uses the system calls directly, because byte E9 alone is no valid UTF-8 and would not
        // survive in a QString.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
        return path;
    };
    const QByteArray opened = writeNamed("Caf\xe9 FM.m3u", "http://cafe.example/\n");
    delegate->applicationOpenFiles({FileName::decode(opened)});
    QMimeData dropped;
    // Works on a copy, as replace() changes the array in place. The path ending in "Caf", byte E9
    // and " FM.m3u" becomes a URL ending in "Caf%E9%20Jazz.m3u", which names the file written
    // next.
    dropped.setData("text/uri-list",
                    "file://" + QByteArray(opened).replace("\xe9 FM", "%E9%20Jazz") + "\r\n");
    writeNamed("Caf\xe9 Jazz.m3u", "http://jazz.example/\n");
    EXPECT_TRUE(drop(window->table()->viewport(), &dropped));
    EXPECT_EQ(AlertQueue::of(window)->current(), nullptr);
    EXPECT_EQ(castNames(), QStringList({u"Caf\ufffd FM"_s, u"Caf\ufffd Jazz"_s}));

    // The program started with the name's bytes on its command line.
    quit();
    // The literal is split because "c" is a hexadecimal digit and would otherwise be read as part
    // of the escape. The same goes for the "e" of the name further down.
    const QByteArray argument = writeNamed("R\xf6"
                                           "ck.pls",
                                           "[playlist]\nFile1=http://rock.example/\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir runtime;
    env.insert("XDG_CONFIG_HOME", dir.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // In the shell command $0 is the program and $1 the path. printf '%b' turns \0366, octal for
    // F6, back into the single byte; the rest of the path passes unchanged.
    QProcess program;
    program.setProcessEnvironment(env);
    // The shell makes the bytes, which a QString argument could not carry.
    program.start("/bin/sh", {"-c", "exec \"$0\" \"$(printf '%b' \"$1\")\"", VELMORA_EXECUTABLE,
                              QString::fromLatin1(QByteArray(argument).replace("\xf6", "\\0366"))});
    ASSERT_TRUE(program.waitForStarted());
    // exec put the program in the place of the shell, so this process id is the program's and the
    // signal reaches it directly.
    auto cleanup = qScopeGuard([&program] {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        program.waitForFinished(30000);
    });
    EXPECT_TRUE(QTest::qWaitFor([this] { return castNames().size() == 3; }, 30000));
    // value() gives an empty text for a missing index, so a station that never came fails the
    // comparison instead of ending the test program.
    EXPECT_EQ(castNames().value(2), u"R\ufffdck"_s);
    EXPECT_EQ(castUris().value(2), "http://rock.example/");

    // And handed over by a second start to the one that runs.
    const QByteArray forwarded = writeNamed("Bl\xfc"
                                            "es.m3u",
                                            "http://blues.example/\n");
    QProcess second;
    // The same environment as the running program, so that this start finds it and passes the name
    // on. \0374 is octal for FC.
    second.setProcessEnvironment(env);
    second.start("/bin/sh", {"-c", "exec \"$0\" \"$(printf '%b' \"$1\")\"", VELMORA_EXECUTABLE,
                             QString::fromLatin1(QByteArray(forwarded).replace("\xfc", "\\0374"))});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    // The byte that is not UTF-8 has to survive the way from one process to the other: had it been
    // replaced on the way, the file could not be opened and no fourth station would come.
    EXPECT_TRUE(QTest::qWaitFor([this] { return castNames().size() == 4; }, 30000));
    EXPECT_EQ(castNames().value(3), u"Bl\ufffdes"_s);
    EXPECT_EQ(castUris().value(3), "http://blues.example/");
}

} // namespace
