/*
 * Builds the search window, runs searches page by page on a small thread pool and hands chosen
 * stations on as signals. Typing restarts a timer that leads to search(), which starts a new
 * generation and calls loadPage(). The answer is posted back to the window's thread, dropped if a
 * newer search has begun, else appended to the model and followed by loadMoreIfNeeded(), which
 * scrolling calls too. The pool's tasks touch no widget: they work on copies and shared flags. The
 * filter lists load beside this through loadLists(), and retry() resumes what failed.
 */
#include "DirectoryWindow.h"

#include "Localization.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace {

// Long enough to let a word be typed, short enough to feel immediate.
constexpr int TypingPauseMs = 250;
// More results are asked for when the last rows come within this many of the view.
constexpr int RowsAhead = 20;

// The line edit and the completer exist only once the box is editable, so setEditable() comes
// before their use. Matching anywhere in the text lets "rock" find "classic rock".
QComboBox *filterBox(const char *placeholder, const char *objectName)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(objectName));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->lineEdit()->setPlaceholderText(Localization::string(placeholder));
    box->lineEdit()->setClearButtonEnabled(true);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    box->completer()->setFilterMode(Qt::MatchContains);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    return box;
}

// Replaces the list without losing what was typed in the meantime. Signals are held back because
// clearing and restoring the text would otherwise start the typing timer and repeat the search.
void fill(QComboBox *box, const QList<DirectoryName> &names)
{
    const QSignalBlocker quiet(box);
    const QString typed = box->currentText();
    QStringList items = {QString()}; // the first item: no filter
    for (const DirectoryName &name : names)
        items.append(name.name);
    box->clear();
    box->addItems(items);
    // Adding items may select one; -1 leaves none chosen. It has to precede setEditText(), since
    // it clears the text.
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

} // namespace

DirectoryWindow::DirectoryWindow(DirectoryClient::Options options, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_client(std::make_shared<const DirectoryClient>(std::move(options))),
      m_search(new QLineEdit), m_tag(filterBox(QT_TRANSLATE_NOOP("Velmora", "Tag"), "tagFilter")),
      m_country(filterBox(QT_TRANSLATE_NOOP("Velmora", "Country"), "countryFilter")),
      m_language(filterBox(QT_TRANSLATE_NOOP("Velmora", "Language"), "languageFilter")),
      m_problem(new QWidget), m_problemText(new QLabel), m_results(new QTableView),
      m_model(new DirectoryModel(this)), m_status(new QLabel),
      m_add(new QPushButton(Localization::string("Add to Stations")))
{
    setWindowTitle(Localization::string("Find Stations"));
    resize(760, 480);
    // A search, the lists and a counted click at once at most; a newer search cancels the
    // one before it, so more threads would only wait for the network.
    m_pool.setMaxThreadCount(3);

    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(Localization::string("Search stations by name"));
    m_search->setClearButtonEnabled(true);

    auto *retry = new QPushButton(Localization::string("Retry"));
    retry->setObjectName(QStringLiteral("retry"));
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problemText->setWordWrap(true);
    auto *problemRow = new QHBoxLayout(m_problem);
    problemRow->setContentsMargins(0, 0, 0, 0);
    problemRow->addWidget(m_problemText, 1);
    problemRow->addWidget(retry);
    m_problem->hide();

    m_results->setObjectName(QStringLiteral("results"));
    // Set before the header is sized and the selection model is connected: the columns come from
    // the model, and setModel() gives the view a new selection model.
    m_results->setModel(m_model);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setDragEnabled(true);
    m_results->setDragDropMode(QAbstractItemView::DragOnly);
    m_results->setDefaultDropAction(Qt::CopyAction);
    m_results->setWordWrap(false);
    m_results->verticalHeader()->hide();
    // Rows of one height let the table place 10,000 rows without measuring each.
    m_results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_results->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *header = m_results->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(DirectoryModel::Marker, 24);
    header->resizeSection(DirectoryModel::Name, 240);
    header->resizeSection(DirectoryModel::Tags, 180);
    header->setStretchLastSection(true);
    // The directory's own order (the most played first) until a column is chosen.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's indicator, so the -1 above must already be
    // in place.
    m_results->setSortingEnabled(true);
    m_results->installEventFilter(this);

    m_add->setObjectName(QStringLiteral("add"));
    m_add->setEnabled(false);
    m_status->setObjectName(QStringLiteral("status"));
    // Its text changes with every answer; a size of its own would lay out and repaint the
    // whole window each time.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_search, 2);
    filters->addWidget(m_tag, 1);
    filters->addWidget(m_country, 1);
    filters->addWidget(m_language, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_add);
    auto *columns = new QVBoxLayout(this);
    columns->addLayout(filters);
    columns->addWidget(m_problem);
    columns->addWidget(m_results, 1);
    columns->addLayout(bottom);

    auto *listenAction = new QAction(this);
    listenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(listenAction, &QAction::triggered, this, &DirectoryWindow::listen);
    addAction(listenAction);

    m_typing.setSingleShot(true);
    m_typing.setInterval(TypingPauseMs);
    connect(&m_typing, &QTimer::timeout, this, &DirectoryWindow::search);
    // Each change starts the 250 ms anew: three keys 100 ms apart lead to one search, 250 ms after
    // the last.
    const auto typed = [this] { m_typing.start(); };
    connect(m_search, &QLineEdit::textChanged, this, typed);
    connect(m_search, &QLineEdit::returnPressed, this, &DirectoryWindow::search);
    for (QComboBox *box : {m_tag, m_country, m_language})
        connect(box, &QComboBox::currentTextChanged, this, typed);

    connect(retry, &QPushButton::clicked, this, &DirectoryWindow::retry);
    connect(m_add, &QPushButton::clicked, this, &DirectoryWindow::add);
    connect(m_results, &QAbstractItemView::doubleClicked, this, &DirectoryWindow::listen);
    connect(m_results->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_add->setEnabled(m_results->selectionModel()->hasSelection()); });
    // Scrolling moves the value; new rows or a resized window change the range. Both are watched,
    // as a table too short to scroll never changes its value.
    connect(m_results->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DirectoryWindow::loadMoreIfNeeded);
    connect(m_results->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &DirectoryWindow::loadMoreIfNeeded);
}

DirectoryWindow::~DirectoryWindow()
{
    // Both flags are raised before the wait so that running requests can end early. The wait keeps
    // tasks from posting to a window that is gone; calls already posted are dropped with the
    // QObject.
    m_cancel->store(true);
    m_closing->store(true);
    m_pool.waitForDone();
    // The parts go before the QObject part of this window: nothing they tell on their way
    // out (a scroll range, a selection) may reach it.
    for (QObject *part : findChildren<QObject *>())
        part->disconnect(this);
}

void DirectoryWindow::showWindow()
{
    const bool first = m_generation == 0;
    show();
    raise();
    activateWindow();
    m_search->setFocus();
    m_search->selectAll();
    if (!m_listsLoaded)
        loadLists();
    if (first)
        search();
}

DirectoryClient::Query DirectoryWindow::query() const
{
    DirectoryClient::Query query;
    query.name = m_search->text().trimmed();
    query.tag = m_tag->currentText().trimmed();
    query.country = m_country->currentText().trimmed();
    // The name has to match in full, whatever its case: "germany" finds the code of "Germany",
    // "germ" finds none. Until the list of countries has arrived, no code is set here.
    for (const DirectoryName &country : m_countries) {
        if (!country.code.isEmpty() &&
            country.name.compare(query.country, Qt::CaseInsensitive) == 0) {
            query.countryCode = country.code;
            break;
        }
    }
    query.language = m_language->currentText().trimmed();
    return query;
}

void DirectoryWindow::search()
{
    m_typing.stop();
    // The search before this one is no longer wanted: its read stops where it is.
    m_cancel->store(true);
    // A new flag rather than the old one reset: running tasks share the old one, which must stay
    // true for them.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    ++m_generation;
    m_query = query();
    m_offset = 0;
    // Cleared before the model, because emptying the table can change the scroll range and so call
    // loadMoreIfNeeded(), which must not ask for a page here.
    m_more = false;
    m_loading = false;
    m_model->clear();
    loadPage();
}

void DirectoryWindow::loadPage()
{
    m_loading = true;
    m_problem->hide();
    m_status->setText(Localization::string("Searching…"));
    const quint64 generation = m_generation;
    // What the task reads is copied here, since m_query, m_offset and m_cancel may change on the
    // window's thread while it runs. The window itself serves only as the target of the posted
    // call.
    m_pool.start([this, client = m_client, query = m_query, offset = m_offset, cancel = m_cancel,
                  generation] {
        DirectoryClient::Answer<DirectoryClient::Page> answer =
            client->search(query, offset, cancel.get());
        // The window waits for this task before it goes, so it is there to be posted to.
        QMetaObject::invokeMethod(
            this,
            [this, generation, answer = std::move(answer)] {
                // An old answer may not even touch m_loading, which belongs to the newer search by
                // now. With generation 4 running, an answer from 3 stops here.
                if (generation != m_generation)
                    return;
                m_loading = false;
                if (answer.outcome != DirectoryClient::Outcome::Answered) {
                    showProblem(answer.outcome);
                    return;
                }
                // Counts listed entries, not those kept, so the next page starts in the right
                // place even if some were skipped. It is set before append(), whose new rows can
                // change the scroll range and ask for that page at once.
                m_offset += int(answer.value.listed);
                // A short page is the last one.
                m_more = answer.value.listed >= DirectoryClient::PageSize;
                m_model->append(answer.value.entries);
                // Holds for the first page alone, where the offset was 0 before: 100 equals 100,
                // but after a second page 200 does not. A current row that already exists is kept.
                if (m_offset == answer.value.listed && m_model->rowCount() > 0 &&
                    !m_results->currentIndex().isValid())
                    m_results->setCurrentIndex(m_model->index(0, DirectoryModel::Name));
                showCount();
                loadMoreIfNeeded();
            },
            Qt::QueuedConnection);
    });
}

void DirectoryWindow::loadMoreIfNeeded()
{
    // A visible problem also stops this, or every scroll near the end would repeat the page that
    // failed.
    if (!m_more || m_loading || m_problem->isVisible())
        return;
    const QScrollBar *bar = m_results->verticalScrollBar();
    const int rowHeight = std::max(1, m_results->verticalHeader()->defaultSectionSize());
    // The scroll bar counts pixels or rows, depending on the scroll mode.
    const int ahead = m_results->verticalScrollMode() == QAbstractItemView::ScrollPerPixel
                          ? RowsAhead * rowHeight
                          : RowsAhead;
    // With rows of 20 pixels, ahead is 400: at a maximum of 3000 the next page is asked for from
    // 2600 on. A table too short to scroll has 0 - 0, so pages load until the view is filled or
    // none are left.
    if (bar->maximum() - bar->value() <= ahead)
        loadPage();
}

void DirectoryWindow::loadLists()
{
    // A request during a running round is remembered, not started beside it, and taken up only if
    // that round fails.
    if (m_listsLoading) {
        m_listsAgain = true;
        return;
    }
    m_listsLoading = true;
    m_pool.start([this, client = m_client, closing = m_closing] {
        using List = DirectoryClient::List;
        const auto tags = client->names(List::Tags, closing.get());
        const auto countries = client->names(List::Countries, closing.get());
        const auto languages = client->names(List::Languages, closing.get());
        QMetaObject::invokeMethod(
            this,
            [this, tags, countries, languages] {
                m_listsLoading = false;
                using Outcome = DirectoryClient::Outcome;
                // A filter whose list failed stays a plain field; the lists are asked for
                // again at the next Retry or opening of the window.
                m_listsLoaded = tags.outcome == Outcome::Answered &&
                                countries.outcome == Outcome::Answered &&
                                languages.outcome == Outcome::Answered;
                if (tags.outcome == Outcome::Answered)
                    fill(m_tag, tags.value);
                if (countries.outcome == Outcome::Answered) {
                    m_countries = countries.value;
                    fill(m_country, countries.value);
                }
                if (languages.outcome == Outcome::Answered)
                    fill(m_language, languages.value);
                // std::exchange clears the request as it takes it, so it leads to one more round
                // and not to an endless series.
                if (!m_listsLoaded && std::exchange(m_listsAgain, false))
                    loadLists();
            },
            Qt::QueuedConnection);
    });
}

void DirectoryWindow::showProblem(DirectoryClient::Outcome outcome)
{
    if (outcome == DirectoryClient::Outcome::Cancelled)
        return;
    m_problemText->setText(
        outcome == DirectoryClient::Outcome::Unreadable
            ? Localization::string("The station directory sent an answer that cannot be read. "
                                   "Try again later.")
            : Localization::string("The station directory cannot be reached. Check the network "
                                   "connection and try again."));
    // Shown before showCount(), which leaves the status empty beside a visible problem instead of
    // reporting that no stations were found.
    m_problem->show();
    showCount();
}

// When a third page fails after two good ones, it is asked for again with the stored query and
// offset, and the rows stay. search() instead empties the table and reads the filters anew.
void DirectoryWindow::retry()
{
    m_problem->hide();
    if (!m_listsLoaded)
        loadLists();
    // The page that failed, or the whole search when none came yet.
    if (m_offset == 0)
        search();
    else
        loadPage();
}

void DirectoryWindow::showCount()
{
    const int rows = m_model->rowCount();
    if (m_loading)
        m_status->setText(Localization::string("Searching…"));
    else if (rows == 0)
        m_status->setText(m_problem->isVisible() ? QString()
                                                 : Localization::string("No stations found."));
    else
        m_status->setText(Localization::string("%1 stations").arg(rows));
}

void DirectoryWindow::listen()
{
    const QModelIndex current = m_results->currentIndex();
    if (current.isValid())
        Q_EMIT listenRequested(m_model->entry(current.row()));
}

void DirectoryWindow::add()
{
    QList<int> rows;
    for (const QModelIndex &index : m_results->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection need not list its rows from top to bottom; sorted, picking row 7 and then row
    // 2 still adds 2 before 7.
    std::sort(rows.begin(), rows.end());
    QList<DirectoryEntry> entries;
    for (const int row : rows)
        entries.append(m_model->entry(row));
    if (!entries.isEmpty())
        Q_EMIT addRequested(entries);
}

// Nothing is posted back, so the task does not capture the window. It watches m_closing rather
// than m_cancel, so a newer search does not stop the count.
void DirectoryWindow::countClick(const QString &uuid)
{
    m_pool.start([client = m_client, closing = m_closing, uuid] {
        client->countClick(uuid, closing.get());
    });
}

bool DirectoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_results && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, which is masked out so that both keys
        // count; with Ctrl or Shift the event passes on. Returning true keeps the table from
        // handling the key as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            add();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
