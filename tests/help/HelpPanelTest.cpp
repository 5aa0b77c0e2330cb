#include "HelpPanel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Readable failures: gtest finds this for QString and for lists of them.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Key presses carrying each character of the text, as a keyboard with that layout sends them.
void keyIn(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

const QStringList allHeads = {u"Summary"_s,         u"Adding stations"_s, u"Playback"_s,
                              u"Edit station ID"_s, u"Station tagging"_s, u"Export and import"_s,
                              u"Streaming URLs"_s};

class HelpPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    QStringList heads() const
    {
        QStringList rows;
        const QAbstractItemModel *model = panel.HVGrid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }

    int selectedRow() const
    {
        const QModelIndexList rows = panel.HVGrid->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    QString text() const { return panel.HVText->toPlainText(); }

    QString bodyOf(const QString &head) const
    {
        for (const QVariantMap &topic : HelpPanel::topics())
            if (topic.value(u"head"_s) == head)
                return topic.value(u"body"_s).toString();
        return {};
    }

    // What a user does: clear the field with the keyboard, then type.
    void type(const QString &search)
    {
        QLineEdit *field = panel.search();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        keyIn(field, search);
        ASSERT_EQ(field->text(), search);
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = panel.HVGrid->visualRect(panel.HVGrid->model()->index(row, 0));
        QTest::mouseClick(panel.HVGrid->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    HelpPanel panel;
};

TEST_F(HelpPanelTest, OpensWithAllTopicsAndTheSummaryShown)
{
    EXPECT_EQ(heads(), allHeads);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(text(), u"After the Music.app replaced the iTunes, we have not been able to reach "
                      "Internet Radio stations. This Internet Radio Client is a substitution."_s);
    EXPECT_EQ(panel.windowTitle(), u"Velmora Help"_s);
    // The blank after the full stop is part of the text, and of its translation key.
    EXPECT_EQ(bodyOf(u"Adding stations"_s),
              u"Drop .webloc, .m3u, .pls or .asx files onto the window, or open files with Velmora "
              "from the file manager, to add them to the table. "_s);
}

TEST_F(HelpPanelTest, TypingNarrowsTheTableToTopicsContainingTheText)
{
    struct Case
    {
        QString search;
        QStringList heads;
    };
    const QList<Case> cases = {
        {u"iTunes"_s, {u"Summary"_s, u"Export and import"_s}},
        {u"ITUNES"_s, {u"Summary"_s, u"Export and import"_s}},
        {u"itUNes"_s, {u"Summary"_s, u"Export and import"_s}},
        {u"xml"_s, {u"Export and import"_s}},
        {u"return"_s, {u"Edit station ID"_s}},
        {u"PLAYBACK"_s, {u"Playback"_s}},
        {u"no topic has this"_s, {}},
        // Marks count: an accent that no topic has matches nothing.
        {u"Pláyback"_s, {}},
        // Blanks alone are a search like any other.
        {u" "_s, allHeads},
        {u"  "_s, {}},
        // Characters that mean something in patterns and predicate formats are plain text.
        {u"s*"_s, {}},
        {u"?"_s, {}},
        {u"%"_s, {}},
        {u"%@"_s, {}},
        {u"\""_s, {}},
        {u"'"_s, {u"Export and import"_s, u"Streaming URLs"_s}},
        {u"XML's"_s, {u"Export and import"_s}},
        // The keys are those of a PC keyboard: no topic speaks of the Mac's.
        {u"ctrl+r"_s, {u"Playback"_s}},
        {u"ctrl+i"_s, {u"Station tagging"_s}},
        {u"Command"_s, {}},
        {u"file manager"_s, {u"Adding stations"_s, u"Streaming URLs"_s}},
        {u"e.m3u"_s, {}},
        {u".m3u"_s, {u"Adding stations"_s, u"Streaming URLs"_s}},
    };
    for (const Case &c : cases) {
        type(c.search);
        EXPECT_EQ(heads(), c.heads) << c.search.toStdString();
    }
}

TEST_F(HelpPanelTest, EverySearchStartsFromAllTopics)
{
    type(u"xml"_s);
    ASSERT_EQ(heads(), QStringList{u"Export and import"_s});
    type(u"return"_s);
    EXPECT_EQ(heads(), QStringList{u"Edit station ID"_s});

    // Taking characters back widens the search again.
    type(u"itunes"_s);
    QTest::keyClick(panel.search(), Qt::Key_Backspace);
    keyIn(panel.search(), u"z"_s);
    EXPECT_TRUE(heads().isEmpty());
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(panel.search(), Qt::Key_Backspace);
    EXPECT_EQ(heads(), (QStringList{u"Summary"_s, u"Export and import"_s}));
}

TEST_F(HelpPanelTest, TheSelectionKeepsItsRowPosition)
{
    // Row 0 stays selected and now holds another topic, whose body is shown.
    type(u"xml"_s);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(text(), bodyOf(u"Export and import"_s));

    // Clearing the field brings every topic back; row 0 is "Summary" again.
    type(QString());
    EXPECT_EQ(heads(), allHeads);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(text(), bodyOf(u"Summary"_s));

    // A selected row that the search takes away leaves no selection and an empty text, and
    // clearing the search does not bring the selection back.
    clickRow(5);
    ASSERT_EQ(text(), bodyOf(u"Export and import"_s));
    type(u"itunes"_s);
    EXPECT_EQ(heads(), (QStringList{u"Summary"_s, u"Export and import"_s}));
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(text(), QString());
    QTest::mouseClick(panel.search(), Qt::LeftButton);
    type(QString());
    EXPECT_EQ(heads(), allHeads);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(text(), QString());

    // A search that finds nothing empties the table and the text.
    clickRow(3);
    type(u"nothing like this"_s);
    EXPECT_EQ(heads(), QStringList());
    EXPECT_EQ(text(), QString());
}

TEST_F(HelpPanelTest, ClickingARowShowsItsBodyAndDeselectingEmptiesTheText)
{
    for (int row = 0; row < allHeads.size(); ++row) {
        clickRow(row);
        EXPECT_EQ(selectedRow(), row);
        EXPECT_EQ(text(), bodyOf(allHeads[row]));
        EXPECT_FALSE(text().isEmpty());
    }
    clickRow(6, Qt::ControlModifier);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(text(), QString());
}

// A translator of two texts, standing in for a translation file of the user's language.
class Translation : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "Velmora") != 0)
            return {};
        if (qstrcmp(source, "Summary") == 0)
            return u"Übersicht"_s;
        if (qstrcmp(source, "Playback") == 0)
            return u"Wiedergabe"_s;
        return {};
    }
    bool isEmpty() const override { return false; }
};

TEST(HelpPanelTranslation, TopicsAreShownAndSearchedInTheUsersLanguage)
{
    Translation translation;
    QCoreApplication::installTranslator(&translation);
    {
        HelpPanel panel;
        const QAbstractItemModel *model = panel.HVGrid->model();
        EXPECT_EQ(model->index(0, 0).data().toString(), u"Übersicht"_s);
        EXPECT_EQ(model->index(2, 0).data().toString(), u"Wiedergabe"_s);
        // The title is made from the application's name, not translated.
        EXPECT_EQ(panel.windowTitle(), u"Velmora Help"_s);

        keyIn(panel.search(), u"ÜBERSICHT"_s);
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(model->index(0, 0).data().toString(), u"Übersicht"_s);
        panel.search()->clear();
        keyIn(panel.search(), u"Playback"_s);
        EXPECT_EQ(model->rowCount(), 0);
    }
    QCoreApplication::removeTranslator(&translation);
}

} // namespace
