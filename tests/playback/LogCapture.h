#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Sends standard error, where the program's log goes, into a file while it lives, and gives
// back the texts of the log lines written meanwhile. What it caught is passed on to the real
// standard error at the end, so nothing a failing test printed is lost.
class LogCapture
{
public:
    LogCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~LogCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        const QByteArray caught = contents();
        std::fwrite(caught.constData(), 1, size_t(caught.size()), stderr);
    }

    QStringList texts() const
    {
        static const QRegularExpression form(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} velmora\[\d+:\d+\] (.*)$)"));
        QStringList found;
        for (const QString &line : QString::fromUtf8(contents()).split(QLatin1Char('\n'))) {
            const auto match = form.match(line);
            if (match.hasMatch())
                found.append(match.captured(1));
        }
        return found;
    }

private:
    QByteArray contents() const
    {
        QFile reader(m_file.fileName());
        reader.open(QIODevice::ReadOnly);
        return reader.readAll();
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};
