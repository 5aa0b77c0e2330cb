#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into an orderly quit of the event loop, so that the quit steps
// run and the settings reach the disk when the session ends or the user presses Ctrl+C.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    static void handle(int signal);
    QSocketNotifier *m_notifier = nullptr;
};
