#pragma once

#include "DirectoryClient.h"
#include "DirectoryModel.h"

#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Station ▸ Find Stations…: the directory searched as the user types, narrowed by tag,
// country and language, its stations listened to and added. The network is read on threads
// of the window's own; only finished answers come to the main thread, a page at a time.
class DirectoryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DirectoryWindow(DirectoryClient::Options options, QWidget *parent = nullptr);
    // Waits for the reads still running, which it cancels first.
    ~DirectoryWindow() override;

    // Shows and raises the window with the search field ready for typing.
    void showWindow();
    DirectoryModel *model() const { return m_model; }
    // Counts a play of the station with the directory, on a thread of the window's own.
    void countClick(const QString &uuid);

Q_SIGNALS:
    // Double click or Ctrl+R on a result.
    void listenRequested(const DirectoryEntry &entry);
    // The Add button or Return: the selected results, in their order.
    void addRequested(const QList<DirectoryEntry> &entries);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void loadPage();
    void loadMoreIfNeeded();
    void loadLists();
    void showProblem(DirectoryClient::Outcome outcome);
    void retry();
    void listen();
    void add();
    void showCount();
    DirectoryClient::Query query() const;

    std::shared_ptr<const DirectoryClient> m_client;
    QThreadPool m_pool;
    QTimer m_typing;
    QLineEdit *m_search;
    QComboBox *m_tag;
    QComboBox *m_country;
    QComboBox *m_language;
    QWidget *m_problem;
    QLabel *m_problemText;
    QTableView *m_results;
    DirectoryModel *m_model;
    QLabel *m_status;
    QPushButton *m_add;

    // The search the results belong to; an answer to an older one is dropped.
    DirectoryClient::Query m_query;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    // Ends the reads of the lists and the counted clicks when the window goes.
    std::shared_ptr<std::atomic_bool> m_closing = std::make_shared<std::atomic_bool>(false);
    int m_offset = 0;
    bool m_loading = false;
    bool m_more = false;
    bool m_listsLoaded = false;
    bool m_listsLoading = false;
    bool m_listsAgain = false; // a Retry came while the lists were being read
    QList<DirectoryName> m_countries;
};
