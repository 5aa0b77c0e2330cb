#include "Harness.h"

#include "Localization.h"

#include <QMenu>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QVariantList castOf(const QList<QVariantMap> &stations)
{
    QVariantList list;
    for (const QVariantMap &s : stations)
        list.append(s);
    return list;
}

// These tests run under LANG and LC_ALL de_DE.UTF-8 and nothing else: the translations are
// found for the locale of the environment, as main() finds them.
class GermanLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QLocale().language(), QLocale::German) << "run with LANG=de_DE.UTF-8";
        ASSERT_TRUE(Localization::install(qApp));
    }
};

TEST_F(GermanLocale, MenusPanelsAndTheTagMenuAreGerman)
{
    Harness h;
    h.writeStore({{"cast", castOf({station("a", "Rock"), station("b", "Jazz")})}},
                 PropertyList::Format::Binary);
    h.start();

    EXPECT_EQ(h.menu(), QStringList({"Alle", "Jazz", "Rock"}));
    // The interface files' texts are translated under their forms' names.
    QStringList menus;
    for (const QMenu *menu : h.window->findChildren<QMenu *>())
        menus.append(menu->title());
    EXPECT_TRUE(menus.contains("&Datei")) << menus.join(", ").toStdString();
    EXPECT_TRUE(menus.contains("&Sender")) << menus.join(", ").toStdString();
    EXPECT_TRUE(menus.contains("&Hilfe")) << menus.join(", ").toStdString();
    EXPECT_EQ(h.window->quitAction()->text(), "&Beenden");
    EXPECT_EQ(h.window->expoAction()->text(), "Sender &exportieren…");
    EXPECT_EQ(h.window->info()->windowTitle(), "Senderinformationen");
    // Tags are shown as stored, and the tag box holds no "All" in any language.
    EXPECT_EQ(h.tagBox(), QStringList({"Jazz", "Rock"}));
    h.quit();
}

// The "held" rules with the German "All": what the menu shows at launch, what the table
// shows, and what the quit stores.
TEST_F(GermanLocale, HeldRulesHoldWithTheGermanAll)
{
    const QList<QVariantMap> three{station("a", "Jazz"), station("b", "Rock"),
                                   station("c", "Default")};
    const QList<QVariantMap> taggedAll{station("a", "Jazz"), station("b", "All")};
    struct Case
    {
        const char *what;
        QList<QVariantMap> stations;
        QVariant held;
        QString selected;
        int shown;
    };
    const Case cases[] = {
        {"nothing held", three, {}, "Alle", 3},
        {"the German All held", three, "Alle", "Alle", 3},
        {"a tag held", three, "Rock", "Rock", 1},
        // Stored by an English session: no item bears it here, so it is ignored.
        {"the English All held", three, "All", "Alle", 3},
        // A tag is never translated: "All" is then a tag like any other.
        {"a tag named All held", taggedAll, "All", "All", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        QVariantMap values{{"cast", castOf(c.stations)}};
        if (c.held.isValid())
            values.insert("held", c.held);
        h.writeStore(values, PropertyList::Format::Binary);
        h.start();
        EXPECT_EQ(h.menu().value(0), "Alle");
        EXPECT_EQ(h.window->tags()->currentText(), c.selected);
        EXPECT_EQ(h.shownNames().size(), c.shown);
        h.quit();
        EXPECT_EQ(h.stored().value("held"), c.selected);
    }
}

TEST_F(GermanLocale, TheGermanAllStoredAtQuitIsRestoredAtTheNextStart)
{
    Harness h;
    h.writeStore({{"cast", castOf({station("a", "Jazz"), station("b", "Rock")})}, {"held", "Rock"}},
                 PropertyList::Format::Binary);
    h.start();
    ASSERT_EQ(h.window->tags()->currentText(), "Rock");
    h.pick("Alle");
    EXPECT_EQ(h.shownNames().size(), 2);
    h.quit();
    ASSERT_EQ(h.stored().value("held"), "Alle");

    h.start();
    EXPECT_EQ(h.window->tags()->currentIndex(), 0);
    EXPECT_EQ(h.window->tags()->currentText(), "Alle");
    EXPECT_EQ(h.shownNames().size(), 2);
    // Choosing a tag and back again filters and unfilters by the German title.
    h.pick("Jazz");
    EXPECT_EQ(h.shownNames(), QStringList({"a"}));
    h.pick("Alle");
    EXPECT_EQ(h.shownNames().size(), 2);
    h.quit();
    EXPECT_EQ(h.stored().value("held"), "Alle");
}

// The real program finds the German translation for the locale of its environment by itself.
TEST(GermanProgram, StoresTheGermanAllWhenTerminated)
{
    Harness h;
    // A stored marker, which the launch resets and stores anew.
    h.writeStore(
        {{"cast", QVariantList{station("a", "Jazz", Station::Playing), station("b", "Rock")}}},
        PropertyList::Format::Xml);

    QProcess program;
    QProcessEnvironment german = QProcessEnvironment::systemEnvironment();
    german.insert("LANG", "de_DE.UTF-8");
    german.insert("LC_ALL", "de_DE.UTF-8");
    german.remove("LANGUAGE");
    ASSERT_TRUE(h.startProgram(program, german)) << "the program never stored its list";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(h.stored().value("held"), "Alle");
}

} // namespace
