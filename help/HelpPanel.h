#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QTableView;
class HelpTopicModel;

namespace Ui {
class HelpPanel;
}

// The help panel: the table of topic heads, the selected topic's text, and a search field
// that narrows the table to the topics containing the search text.
class HelpPanel : public QDialog
{
    Q_OBJECT

public:
    explicit HelpPanel(QWidget *parent = nullptr);
    ~HelpPanel() override;

    // The process-wide help topic list: records with "head" and "body", row N of the table
    // being entry N. Empty until the first panel is woken.
    static const QList<QVariantMap> &topics();

    // HV… are the help view's parts. HVDesc: shows the selected topic's body.
    void HVDesc();
    // HVFind: narrows the table to the topics whose head or body holds the sender's text.
    void HVFind(QObject *sender);
    // HVRead: fills the process-wide topic list with every topic, translated anew.
    void HVRead();

    // Help ▸ Velmora Help: shows the panel and brings it to the front.
    void showPanel();

    QLineEdit *search() const;

    QPointer<QTableView> HVGrid;      // HVGrid: the table of topic heads
    QPlainTextEdit *HVText = nullptr; // HVText: the selected topic's body

private:
    void awakeFromNib();
    int selectedRow() const;
    void reloadData();

    std::unique_ptr<Ui::HelpPanel> m_ui;
    HelpTopicModel *m_model = nullptr;
};
