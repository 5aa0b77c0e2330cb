#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// Station ▸ Add Station…: a name, a URL and a tag typed in. OK stays disabled until the URL
// is one the player can open; the tag box offers the tags in use, "Default" first typed in.
// Window-modal, and gone once answered.
class AddStationDialog : public QDialog
{
    Q_OBJECT

public:
    AddStationDialog(const QStringList &tagsInUse, QWidget *parent);

    QString name() const;
    QString url() const;
    QString tag() const;

private:
    void checkUrl();

    QLineEdit *m_name;
    QLineEdit *m_url;
    QComboBox *m_tag;
    QPushButton *m_ok;
};
