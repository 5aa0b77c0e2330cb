/*
 * Shows a table of help topics with the body of the selected one, and narrows the table as the
 * search text changes. The built-in texts are translated into one process-wide list, which
 * HelpTopicModel reads for its rows and HVDesc() indexes by row number. A change to that list
 * therefore has to be followed by reloadData() before a row number is used again. Selecting a row
 * leads to HVDesc(); typing leads to HVFind(), which refills the list, filters it, resets the
 * table and refreshes the body.
 */
#include "HelpPanel.h"

#include "Bundle.h"
#include "HelpTopicModel.h"
#include "Localization.h"
#include "Predicate.h"

#include "ui_HelpPanel.h"

#include <QCoreApplication>

namespace {

// Both pointers hold untranslated literals: QT_TRANSLATE_NOOP only marks them for extraction, and
// the lookup happens in HVRead().
struct Topic
{
    const char *head;
    const char *body;
};

// The English texts are the keys of the translations, so they stay exactly as they are, the
// blank at the end of "Adding stations" included.
const Topic topicTexts[] = {
    {QT_TRANSLATE_NOOP("Velmora", "Summary"),
     QT_TRANSLATE_NOOP("Velmora", "After the Music.app replaced the iTunes, we have not been able "
                                  "to reach Internet Radio stations. This Internet Radio Client "
                                  "is a substitution.")},
    {QT_TRANSLATE_NOOP("Velmora", "Adding stations"),
     QT_TRANSLATE_NOOP("Velmora", "Drop .webloc, .m3u, .pls or .asx files onto the window, or "
                                  "open files with Velmora from the file manager, to add them "
                                  "to the table. ")},
    {QT_TRANSLATE_NOOP("Velmora", "Playback"),
     QT_TRANSLATE_NOOP("Velmora", "Select a station on the table, press Ctrl+R or double click "
                                  "to play or stop.")},
    {QT_TRANSLATE_NOOP("Velmora", "Edit station ID"),
     QT_TRANSLATE_NOOP("Velmora", "With a station selected, press return to edit a station name.")},
    {QT_TRANSLATE_NOOP("Velmora", "Station tagging"),
     QT_TRANSLATE_NOOP("Velmora", "Ctrl+I to get info for selected station, where you can set a "
                                  "tag. Use tag to classify stations, like genres, musician or "
                                  "anything you like.")},
    {QT_TRANSLATE_NOOP("Velmora", "Export and import"),
     QT_TRANSLATE_NOOP("Velmora",
                       "Under File menu, you can export or import stations in propertylist "
                       "format. You can also import from XML exported from iTunes. On iTunes, "
                       "create a playlist> drag stations you like. And from the menu> File> "
                       "Library> Export Playlist> Save as XML. Then you can import it into "
                       "Velmora. XML's title becomes a tag in Velmora.")},
    {QT_TRANSLATE_NOOP("Velmora", "Streaming URLs"),
     QT_TRANSLATE_NOOP(
         "Velmora",
         "Radio stations' web sites can be found at directory sites such as "
         "www.radio-browser.info, www.shoutcast.com and www.internet-radio.com, or by searching "
         "the web for internet radio stations on Google or a similar search engine. Even where a "
         "site plays a station, its streaming URL is hard to find, and the browser's developer "
         "tools and some knowledge may be needed. The steps below use Firefox or Chromium. Play "
         "the station on its web site and press Ctrl+Shift+I to show the developer tools; choose "
         "the Network tab, where the request that keeps on loading, often of type audio or "
         "media, is usually the stream. Right-click it and copy its URL, then try it in a new "
         "browser tab: if it works, the browser plays the stream. Then make a file that Velmora "
         "takes: a text file whose name ends in .m3u and that holds the URL as its first line "
         "that is neither blank nor begins with #, or a .webloc file. Of a playlist that names "
         "several streams, a dropped or opened file gives the first: in .m3u and .m3u8 files the "
         "first line that is neither blank nor a # line, in .pls files the first FileN= entry, in "
         ".xspf files the first track's location, in .asx files the first entry's ref. Finally "
         "open that file with Velmora: drop it onto Velmora's "
         "window, or choose Velmora in your file manager's Open With menu.")},
};

// The one help topic list of the process; the table's rows read it.
QList<QVariantMap> helpTopicList;

} // namespace

HelpPanel::HelpPanel(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::HelpPanel>())
{
    m_ui->setupUi(this);
    HVGrid = m_ui->HVGrid;
    HVText = m_ui->HVText;
    connect(m_ui->search, &QLineEdit::textChanged, this, [this] { HVFind(m_ui->search); });
    // Needs HVGrid and HVText set already: without the grid it would skip the model, and selecting
    // the first row writes to HVText.
    awakeFromNib();
}

// Defaulted here, where Ui::HelpPanel is complete; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
HelpPanel::~HelpPanel() = default;

const QList<QVariantMap> &HelpPanel::topics()
{
    return helpTopicList;
}

void HelpPanel::awakeFromNib()
{
    if (HVGrid) {
        // The grid is the parent and so deletes the model; setModel() alone would not take
        // ownership.
        m_model = new HelpTopicModel(HVGrid);
        HVGrid->setModel(m_model);
        // Has to follow setModel(), which gives the view a new selection model; a connection to an
        // earlier one would miss the selections.
        connect(HVGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &HelpPanel::HVDesc);
    }
    HVRead();
    reloadData();
    // Emits selectionChanged, so HVDesc() fills in the first topic's body.
    if (HVGrid)
        HVGrid->selectRow(0);
    setWindowTitle(QStringLiteral("%1 Help").arg(Bundle::name()));
}

int HelpPanel::selectedRow() const
{
    if (!HVGrid)
        return -1;
    const QModelIndexList rows = HVGrid->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void HelpPanel::HVDesc()
{
    const int row = selectedRow();
    HVText->setPlainText(row < 0 ? QString()
                                 : helpTopicList[row].value(QStringLiteral("body")).toString());
}

void HelpPanel::HVFind(QObject *sender)
{
    // Filtering removes topics from the list itself, so each search starts from the full list;
    // otherwise deleting a letter could not bring topics back.
    HVRead();
    // A sender that is not a line edit counts as empty text and leaves all topics listed.
    const auto *field = qobject_cast<QLineEdit *>(sender);
    const QString text = field ? field->text() : QString();
    if (!text.isEmpty()) {
        const Predicate predicate(QStringLiteral("head CONTAINS[c] %@ OR body CONTAINS[c] %@"),
                                  text);
        helpTopicList.removeIf(
            [&](const QVariantMap &topic) { return !predicate.evaluate(topic); });
    }
    reloadData();
    // A model reset clears the selection without emitting selectionChanged, so the body is
    // refreshed here. With row 5 selected and two matches left, no row is selected again and the
    // text becomes empty; with row 1 selected, row 1 stays selected but may now be another topic.
    HVDesc();
}

void HelpPanel::HVRead()
{
    QList<QVariantMap> topics;
    for (const Topic &topic : topicTexts)
        topics.append({{QStringLiteral("head"), Localization::string(topic.head)},
                       {QStringLiteral("body"), Localization::string(topic.body)}});
    helpTopicList = std::move(topics);
}

void HelpPanel::reloadData()
{
    if (!HVGrid)
        return;
    // A table keeps its selection on the same row position across a reload, and drops it when
    // that row no longer exists.
    const int row = selectedRow();
    // The reset drops the selection, so the row has to be read before it.
    m_model->reloadData();
    if (row >= 0 && row < m_model->rowCount())
        HVGrid->selectRow(row);
}

void HelpPanel::showPanel()
{
    // show() does not lift a panel already open behind other windows, hence the two calls after
    // it.
    show();
    raise();
    activateWindow();
}

QLineEdit *HelpPanel::search() const
{
    return m_ui->search;
}
