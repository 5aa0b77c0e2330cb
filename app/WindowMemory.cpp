#include "WindowMemory.h"

#include "ListView.h"
#include "MainWindow.h"
#include "Station.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>

namespace {
const QString WindowKey = QStringLiteral("window");
const QString ColumnsKey = QStringLiteral("columns");
const QString HelpKey = QStringLiteral("help");
// The rows a first start shows, and the names it measures for the width of their column:
// enough for the stations a new user has, and no cost for a list of a hundred thousand.
constexpr int FirstRows = 10;
constexpr int MeasuredNames = 200;

QByteArray stored(const UserDefaults *defaults, const QString &key)
{
    const QVariant value = defaults->value(key);
    return value.metaType() == QMetaType::fromType<QByteArray>() ? value.toByteArray()
                                                                 : QByteArray();
}
} // namespace

WindowMemory::WindowMemory(UserDefaults *defaults, MainWindow *window)
    : QObject(window), m_defaults(defaults), m_window(window)
{}

void WindowMemory::restore()
{
    ListView *table = m_window->table();
    // Columns can be dragged into another order, which is then kept.
    table->horizontalHeader()->setSectionsMovable(true);
    table->horizontalHeader()->restoreState(stored(m_defaults, ColumnsKey));
    if (!m_window->restoreGeometry(stored(m_defaults, WindowKey)))
        firstSize();
}

void WindowMemory::firstSize()
{
    ListView *table = m_window->table();
    const QHeaderView *header = table->horizontalHeader();
    const QFontMetrics metrics = table->fontMetrics();
    // Room for a name of some length even in an empty list.
    int nameWidth = metrics.horizontalAdvance(QStringLiteral("M")) * 16;
    if (table->bank) {
        const QList<RecordRef> &stations = table->bank->content();
        for (qsizetype i = 0; i < qMin<qsizetype>(stations.size(), MeasuredNames); ++i)
            nameWidth =
                qMax(nameWidth, metrics.horizontalAdvance(stations[i]->string(Station::Name)));
    }
    // The item's text margins on both sides.
    nameWidth += 4 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int frame = 2 * table->frameWidth();
    const QSize tableSize(header->sectionSize(ListView::MarkerColumn) + nameWidth +
                              header->sectionSize(ListView::TagColumn) +
                              table->verticalScrollBar()->sizeHint().width() + frame,
                          header->sizeHint().height() +
                              FirstRows * table->verticalHeader()->defaultSectionSize() + frame);
    // What the window holds around the table: menus, tag menu, transport bar, margins.
    const QSize around = m_window->sizeHint() - table->sizeHint();
    QSize size = (tableSize + around).expandedTo(m_window->sizeHint());
    if (const QScreen *screen = m_window->screen())
        size = size.boundedTo(screen->availableSize());
    m_window->resize(size);
}

void WindowMemory::keepSize(QWidget *panel)
{
    m_panel = panel;
    panel->restoreGeometry(stored(m_defaults, HelpKey));
}

void WindowMemory::save()
{
    if (!m_window)
        return;
    m_defaults->setValue(WindowKey, m_window->saveGeometry());
    m_defaults->setValue(ColumnsKey, m_window->table()->horizontalHeader()->saveState());
    if (m_panel)
        m_defaults->setValue(HelpKey, m_panel->saveGeometry());
}
