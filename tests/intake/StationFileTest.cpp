/*
 * Takes a running window through export and import as a user would, and checks the files, the
 * stored list, the tag menu and the log. A test fills the window through the harness, triggers an
 * action and answers the panel that opens with a name in its own folder. What an export wrote is
 * read back with PropertyList, and what an import took is read from the stored cast. Native
 * dialogs are switched off before a panel is created, because the tests find it as a Qt widget.
 */
#include "StationFile.h"
#include "Files.h"
#include "Fixtures.h"
#include "Harness.h"
#include "Panels.h"
#include "PropertyList.h"

#include <QAction>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Both messages are looked for in the captured log as plain substrings, so they must match the
// program's wording character for character.
const char *const ExportFailed = "Failed to export. This might happen when you try to access a "
                                 "directory that requires a permission.";
const char *const NotAppropriate = "Not an appropriate format document.";

class StationFileTest : public ::testing::Test, public Harness
{
protected:
    // Runs an action, answers its panel with the name and returns what was logged meanwhile.
    std::string through(QAction *action, const QString &name)
    {
        ::testing::internal::CaptureStderr();
        // trigger() has to return with the panel still open, since the panel is looked up and
        // answered only afterwards.
        action->trigger();
        QFileDialog *panel = openPanel();
        EXPECT_NE(panel, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value. A missing panel is
        // therefore recorded as a failure and skipped, and the capture is still ended below, ready
        // for the next one.
        if (panel) {
            EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
            EXPECT_EQ(panel->parentWidget(), window);
            answer(panel, files.folder(), name);
        }
        return ::testing::internal::GetCapturedStderr();
    }
    // Our own log lines, without what Qt's test platform says on the side.
    static std::string ownLines(const std::string &log)
    {
        std::string own;
        for (const QString &line : QString::fromStdString(log).split(u'\n')) {
            // An empty result means that no line carried the program's own mark, which is how the
            // tests state that an action went through without complaint.
            if (line.contains(QStringLiteral(" velmora[")))
                own += line.toStdString() + "\n";
        }
        return own;
    }
    QVariant fileValue(const QString &name)
    {
        QFile file(files.path(name));
        file.open(QIODevice::ReadOnly);
        return PropertyList::read(file.readAll());
    }

    Files files;
};

TEST_F(StationFileTest, ExportWritesEveryStationAndImportAppendsThemAgain)
{
    QVariantMap extra = station("extra", "Rock");
    // A list that mixes a number and a string shows that export keeps nested values, not only
    // strings.
    extra.insert("note", QVariantList{1, "two"});
    QVariantMap itunes{{"name", "tunes"}, {"uris", "http://tunes/"}, {"kind", "Jazz"}};
    startWith({station("a", "Jazz"), extra, station("b", "Rock")}, "Rock");
    // As an iTunes import adds it: no marker until the next reset.
    window->bank()->insertObject(std::make_shared<Record>(itunes), 1);
    delegate->type();
    // The index 1 above counted among the shown stations, extra and b, so itunes went in front of
    // b. The full list is now a, extra, itunes, b, and content() counts the hidden ones too: index
    // 3 is b.
    window->bank()->setValue(window->bank()->content().at(3), Station::Stat, Station::Playing);
    ASSERT_EQ(shownNames(), QStringList({"extra", "b"}));

    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    window->expoAction()->trigger();
    QFileDialog *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->defaultSuffix(), "plist");
    // "fileNameEdit" is the object name inside Qt's own dialog; a native one would have no such
    // child.
    EXPECT_EQ(panel->findChild<QLineEdit *>("fileNameEdit")->text(), "Exported Stations");
    EXPECT_EQ(panel->windowTitle(), "Export all the stations to .plist file.");
    // The name is given without a suffix, and the panel's default suffix makes it "Exported
    // Stations.plist".
    answer(panel, files.folder(), "Exported Stations");

    // Every station, hidden ones included, in list order, each with all its keys.
    QFile written(files.path("Exported Stations.plist"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml"));
    const QVariantList exported = PropertyList::read(bytes).toList();
    ASSERT_EQ(exported.size(), 4);
    EXPECT_TRUE(PropertyList::equal(exported.at(1), extra));
    EXPECT_TRUE(PropertyList::equal(exported.at(2), itunes)); // written without a "stat"
    EXPECT_EQ(exported.at(3).toMap().value("stat"), Station::Playing);

    EXPECT_EQ(ownLines(through(window->impoAction(), "Exported Stations.plist")), "");
    const QVariantList cast = storedCast();
    ASSERT_EQ(cast.size(), 8);
    // The four old stations keep places 0 to 3 and the imported ones take 4 to 7. They are
    // compared whole, so the third must still lack a "stat" and the fourth must still be marked as
    // playing.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(PropertyList::equal(cast.at(4 + i), exported.at(i))) << i;
    EXPECT_EQ(menu(), QStringList({"All", "Jazz", "Rock"}));
    // "Rock" is still picked, and import does not drop stations that are already in the list, so
    // both names show twice.
    EXPECT_EQ(shownNames(), QStringList({"extra", "b", "extra", "b"}));
}

TEST_F(StationFileTest, ImportTakesAnyNonEmptyArrayAndLogsEverythingElse)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    startWith({station("a", "Jazz"), station("b", "Rock")}, "Rock");
    // Position 2 is "Rock"; a new tag "Blues" moves "Jazz" there.
    files.write("Binary.plist",
                PropertyList::writeBinary(QVariantList{station("c", "Blues"), "no record", 7}));
    EXPECT_EQ(ownLines(through(window->impoAction(), "Binary.plist")), "");
    // Two stations plus all three elements of the array: the string and the number are taken as
    // well, though they add no tag to the menu.
    EXPECT_EQ(storedCast().size(), 5);
    EXPECT_EQ(menu(), QStringList({"All", "Blues", "Jazz", "Rock"}));
    EXPECT_EQ(window->tags()->currentText(), "Jazz");

    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The first two are valid property lists, refused because one is empty and the other is no
    // array, even though it contains one. The cut file has lost its closing tags.
    const QList<Case> refused{
        {"Empty.plist", PropertyList::writeXml(QVariantList())},
        {"Dict.plist", PropertyList::writeXml(QVariantMap{{"a", QVariantList{1}}})},
        {"Text.plist", "not a property list"},
        {"Cut.plist", PropertyList::writeXml(QVariantList{station("d", "X")}).chopped(20)},
        {"Nothing.plist", ""},
        // 342 bytes of shared references that stand for 2^61 values.
        {"Shared.plist", fixture("bomb-stations.bplist")},
    };
    for (const Case &c : refused) {
        files.write(c.name, c.bytes);
        const std::string log = through(window->impoAction(), c.name);
        EXPECT_NE(log.find(NotAppropriate), std::string::npos) << c.name << ": " << log;
        // The count is checked after each file, so a file that was taken in part is named in the
        // failure.
        EXPECT_EQ(storedCast().size(), 5) << c.name;
    }
    EXPECT_EQ(menu(), QStringList({"All", "Blues", "Jazz", "Rock"}));
}

TEST_F(StationFileTest, EmptyListExportsAnEmptyArrayThatImportRefuses)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    start();
    EXPECT_EQ(ownLines(through(window->expoAction(), "Empty")), "");
    // The file must hold an array without elements; an invalid QVariant would not compare equal to
    // this.
    EXPECT_EQ(fileValue("Empty.plist"), QVariant(QVariantList()));
    EXPECT_NE(through(window->impoAction(), "Empty.plist").find(NotAppropriate), std::string::npos);
    EXPECT_TRUE(window->bank()->content().isEmpty());
}

TEST_F(StationFileTest, CancelledPanelsChangeNothing)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    startWith({station("a", "Jazz")});
    for (QAction *action : {window->expoAction(), window->impoAction()}) {
        ::testing::internal::CaptureStderr();
        action->trigger();
        QFileDialog *panel = openPanel();
        ASSERT_NE(panel, nullptr);
        panel->reject();
        // Lets anything the rejection has queued run while the log is still being captured.
        QApplication::processEvents();
        EXPECT_EQ(ownLines(::testing::internal::GetCapturedStderr()), "");
    }
    EXPECT_TRUE(QDir(files.folder()).isEmpty());
    EXPECT_EQ(storedCast().size(), 1);
}

// A file system that refuses the write part-way: the size limit of the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit
        // fails with an error that the export can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so the default action is never in force while
        // the small limit still holds.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved;
    void (*m_handler)(int);
};

TEST_F(StationFileTest, FailedExportKeepsTheOldFileAndLogs)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVariantList many;
    // At 200 stations, an average of 21 bytes each already makes 4200, which is past the limit of
    // 4096 set below.
    for (int i = 0; i < 200; ++i)
        many.append(station(QString::number(i), "Jazz"));
    startWith(many);
    const QByteArray old = PropertyList::writeXml(QVariantList{station("old", "Old")});
    files.write("Old.plist", old);

    std::string log;
    {
        // The limit applies to every file this process writes, so the block ends it as soon as the
        // export is over.
        const FileSizeLimit limit(4096);
        // The panel asks before it replaces the file; the user says yes.
        QTimer::singleShot(0, [] {
            // Queued before the export, because the question keeps its caller in an event loop of
            // its own until it is answered.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                    box->button(QMessageBox::Yes)->click();
            }
        });
        log = through(window->expoAction(), "Old.plist");
    }
    EXPECT_NE(log.find(ExportFailed), std::string::npos) << log;
    QFile kept(files.path("Old.plist"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up here.
    EXPECT_EQ(QDir(files.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Old.plist"});

    // A folder where the file should go fails the same way.
    QDir(files.folder()).mkdir("Taken.plist");
    // Called directly, with no panel and with the size limit lifted, so that the folder is what
    // stands in the way.
    EXPECT_FALSE(StationFile::write(files.path("Taken.plist"), window->bank()->content()));
}

} // namespace
