#pragma once

#include <QWidget>

class QTimer;

// A small spinning wheel that shows work in progress; invisible while stopped, without
// moving the widgets around it.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    bool isAnimating() const;
    QSize sizeHint() const override;

public Q_SLOTS:
    void startAnimation(QObject *sender = nullptr);
    void stopAnimation(QObject *sender = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_step = 0;
};
