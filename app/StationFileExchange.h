#pragma once

#include <QObject>

class AppDelegate;

// The station file: File ▸ Export Stations… writes every station to a property list, and
// File ▸ Import Stations… appends the stations such a file holds, then rebuilds the tag menu
// and filters again.
class StationFileExchange : public QObject
{
    Q_OBJECT

public:
    explicit StationFileExchange(AppDelegate *delegate);

    void exportPanel();
    void importPanel();

private:
    AppDelegate *m_delegate;
};
