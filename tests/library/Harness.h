#pragma once

#include "ListView.h"
#include "Program.h"
#include "PropertyList.h"
#include "QtPrinters.h"
#include "Station.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// A settings folder of its own, and the program started on it in this process as main()
// starts it.
class Harness
{
public:
    QTemporaryDir dir;

    QString storePath() const { return dir.filePath(QStringLiteral("velmora/defaults.plist")); }

    void writeStore(const QVariantMap &values, PropertyList::Format format)
    {
        const QByteArray bytes = format == PropertyList::Format::Binary
                                     ? PropertyList::writeBinary(values)
                                     : PropertyList::writeXml(values);
        writeStoreBytes(bytes);
    }
    void writeStoreBytes(const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        QFile f(storePath());
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    // What is on disk once every pending write has landed.
    QVariantMap stored()
    {
        if (program) {
            program->delegate.writeStations();
            program->defaults.flush();
        }
        QFile f(storePath());
        f.open(QIODevice::ReadOnly);
        return PropertyList::read(f.readAll()).toMap();
    }
    QVariantList storedCast() { return stored().value(QStringLiteral("cast")).toList(); }

    // Stores these stations (and the selected tag, when given), then starts on them.
    void startWith(const QVariantList &cast, const QVariant &held = {},
                   PropertyList::Format format = PropertyList::Format::Binary)
    {
        QVariantMap values{{QStringLiteral("cast"), cast}};
        if (held.isValid())
            values.insert(QStringLiteral("held"), held);
        writeStore(values, format);
        start();
    }
    void start()
    {
        program = std::make_unique<Program>(std::make_unique<UserDefaults>(storePath()));
        window = &program->window;
        delegate = &program->delegate;
        defaults = &program->defaults;
        program->launch();
    }
    void quit()
    {
        delegate->applicationWillTerminate();
        program.reset();
        window = nullptr;
        delegate = nullptr;
        defaults = nullptr;
    }

    // Starts build/velmora as a process in this environment, on this settings folder, and
    // waits until its launch has stored the list in the store's binary form: the store must
    // hold it in another form, or a marker the launch resets, beforehand.
    bool startProgram(QProcess &program,
                      QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                      const QStringList &arguments = {})
    {
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELMORA_EXECUTABLE), arguments);
        if (!program.waitForStarted())
            return false;
        auto rewritten = [this] {
            QFile f(storePath());
            return f.open(QIODevice::ReadOnly) && f.read(8) == "bplist00";
        };
        return QTest::qWaitFor(rewritten, 30000);
    }

    QStringList menu() const
    {
        QStringList items;
        for (int i = 0; i < window->tags()->count(); ++i)
            items.append(window->tags()->itemText(i));
        return items;
    }
    QStringList tagBox() const
    {
        QStringList items;
        for (int i = 0; i < window->cbox()->count(); ++i)
            items.append(window->cbox()->itemText(i));
        return items;
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (const RecordRef &r : window->bank()->arrangedObjects())
            names.append(r->string(Station::Name));
        return names;
    }
    // Picks a tag as the user does: the menu's selection, then its action.
    void pick(const QString &title)
    {
        window->tags()->setCurrentIndex(window->tags()->findText(title, Qt::MatchExactly));
        Q_EMIT window->tags()->activated(window->tags()->currentIndex());
    }

    std::unique_ptr<Program> program;
    MainWindow *window = nullptr;
    AppDelegate *delegate = nullptr;
    UserDefaults *defaults = nullptr;
};

inline QVariantMap station(const QString &name, const QString &kind,
                           const QString &stat = QString())
{
    return {{Station::Name, name},
            {Station::Uris, QStringLiteral("http://127.0.0.1/") + name},
            {Station::Kind, kind},
            {Station::Stat, stat}};
}
