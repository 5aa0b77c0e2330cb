/*
 * Runs the dialogs behind station export and import. Each method returns as soon as its dialog is
 * open, and the work is done later in the handler of fileSelected; a cancelled dialog changes
 * nothing. Export hands the bank's content to StationFile, while import appends the records
 * StationFile reads and then has the delegate run xtag() and type(), in that order.
 */
#include "StationFileExchange.h"

#include "AppDelegate.h"
#include "FilePanel.h"
#include "Localization.h"
#include "Log.h"
#include "StationFile.h"

#include <QFileDialog>

StationFileExchange::StationFileExchange(AppDelegate *delegate)
    : QObject(delegate), m_delegate(delegate)
{}

void StationFileExchange::exportPanel()
{
    if (!m_delegate->window)
        return;
    QFileDialog *panel = FilePanel::make(
        m_delegate->window, QT_TRANSLATE_NOOP("Velmora", "Export all the stations to .plist file."),
        QT_TRANSLATE_NOOP("Velmora", "Station files"), QStringLiteral("plist"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->selectFile(Localization::string("Exported Stations"));
    connect(panel, &QFileDialog::fileSelected, this, [this](QString path) {
        // The bank is looked up when a path arrives, since the program runs on while the dialog is
        // open.
        if (!m_delegate->bank)
            return;
        // Only station files are saved: a name typed with another extension gains ours.
        if (!path.endsWith(QStringLiteral(".plist")))
            path += QStringLiteral(".plist");
        if (!StationFile::write(path, m_delegate->bank->content()))
            Log::write(QStringLiteral("Failed to export. This might happen when you try to "
                                      "access a directory that requires a permission."));
    });
    panel->open();
}

void StationFileExchange::importPanel()
{
    if (!m_delegate->window)
        return;
    QFileDialog *panel = FilePanel::make(
        m_delegate->window, QT_TRANSLATE_NOOP("Velmora", "Select exported .plist file."),
        QT_TRANSLATE_NOOP("Velmora", "Station files"), QStringLiteral("plist"));
    panel->setFileMode(QFileDialog::ExistingFile);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString &path) {
        const std::optional<QList<RecordRef>> records = StationFile::read(path);
        // No result and an empty list end alike: one log line, with the bank and the tag menu left
        // as they were.
        if (!records || records->isEmpty()) {
            Log::write(FilePanel::notAppropriate());
            return;
        }
        if (m_delegate->bank)
            m_delegate->bank->addObjects(*records);
        m_delegate->xtag();
        m_delegate->type();
    });
    panel->open();
}
