#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

class QWidget;

// The alerts of one window, each a window-modal message box that does not block the caller.
// An alert begun while another shows waits and follows it, in the order begun, so that the
// user reads every one of them. Alerts begun before the window is shown wait for it.
class AlertQueue : public QObject
{
    Q_OBJECT

public:
    // The queue of the window, made on first use and owned by the window.
    static AlertQueue *of(QWidget *window);

    void begin(const QString &message, const QString &informative);

    // Gives a message box the look of the desktop's alerts: the icon, the message in bold over
    // the informative text, and room for a line of some length.
    static void dress(QMessageBox *box, QMessageBox::Icon icon);

    // The alert on screen, or nullptr.
    QMessageBox *current() const { return m_current; }
    qsizetype waiting() const { return m_waiting.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AlertQueue(QWidget *window);
    void showNext();
    bool ready() const;

    struct Alert
    {
        QString message;
        QString informative;
    };
    QWidget *m_window;
    QQueue<Alert> m_waiting;
    QPointer<QMessageBox> m_current;
};
