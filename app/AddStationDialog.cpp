/*
 * Builds a form whose getters read the widgets live, so the answer has to be collected while the
 * dialog still exists. Each change of the URL text runs checkUrl, which hands the trimmed text to
 * Offer::isStreamUrl and sets the OK button by the result.
 */
#include "AddStationDialog.h"

#include "Localization.h"
#include "Offer.h"
#include "Station.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

AddStationDialog::AddStationDialog(const QStringList &tagsInUse, QWidget *parent)
    : QDialog(parent), m_name(new QLineEdit(this)), m_url(new QLineEdit(this)),
      m_tag(new QComboBox(this))
{
    // Closing deletes the dialog, so it must be created with new, and a plain pointer kept past
    // that dangles.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(Localization::string(QT_TRANSLATE_NOOP("Velmora", "Add Station")));

    m_name->setObjectName(QStringLiteral("name"));
    m_url->setObjectName(QStringLiteral("url"));
    m_tag->setObjectName(QStringLiteral("tag"));
    m_name->setPlaceholderText(
        Localization::string(QT_TRANSLATE_NOOP("Velmora", "The URL's host when left empty")));
    m_url->setPlaceholderText(QStringLiteral("https://"));
    m_url->setMinimumWidth(360);
    m_tag->setEditable(true);
    m_tag->setInsertPolicy(QComboBox::NoInsert);
    m_tag->addItems(tagsInUse);
    // Comes after addItems, which makes the first tag current in an empty box and would replace
    // this text.
    m_tag->setEditText(Station::DefaultTag);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_url, &QLineEdit::textChanged, this, &AddStationDialog::checkUrl);

    auto *form = new QFormLayout(this);
    form->addRow(Localization::string(QT_TRANSLATE_NOOP("Velmora", "Name:")), m_name);
    form->addRow(Localization::string(QT_TRANSLATE_NOOP("Velmora", "URL:")), m_url);
    form->addRow(Localization::string(QT_TRANSLATE_NOOP("Velmora", "Tag:")), m_tag);
    form->addRow(buttons);
    // No textChanged has fired yet, so OK gets its first state here; m_ok must be set by now.
    checkUrl();
    m_url->setFocus();
}

QString AddStationDialog::name() const
{
    return m_name->text();
}

QString AddStationDialog::url() const
{
    // Trimmed here so that the check and the caller see the same text.
    return m_url->text().trimmed();
}

QString AddStationDialog::tag() const
{
    return m_tag->currentText();
}

void AddStationDialog::checkUrl()
{
    m_ok->setEnabled(Offer::isStreamUrl(url()));
}
