#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder whose writes fail the way a user's disk makes them fail. As root (as CI runs)
// it is a filesystem of its own, 64 KiB of memory, that can be filled or made read-only;
// as another user only the read-only kind is there, by the folder's permissions, which root
// would ignore.
class SmallFilesystem
{
public:
    enum class Fault { Full, ReadOnly };

    SmallFilesystem()
    {
        m_root = ::geteuid() == 0;
        m_path = m_dir.filePath(QStringLiteral("small"));
        QDir().mkpath(m_path);
        if (m_root && ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0,
                              "size=64k,mode=0755") != 0) {
            ADD_FAILURE() << "cannot mount a small filesystem: " << std::strerror(errno);
            m_root = false;
            m_failed = true;
        }
        m_mounted = m_root;
    }
    ~SmallFilesystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        else
            ::chmod(QFile::encodeName(m_path).constData(), 0700);
    }

    QString path() const { return m_path; }
    // Whether this fault can be made here; a test skips only when it cannot.
    bool canMake(Fault fault) const { return !m_failed && (fault == Fault::ReadOnly || m_mounted); }

    void make(Fault fault)
    {
        if (fault == Fault::Full) {
            // Fill every block that is left.
            QFile filler(m_path + QStringLiteral("/filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            return;
        }
        if (m_mounted)
            ASSERT_EQ(remount(MS_RDONLY), 0) << std::strerror(errno);
        else
            ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0500), 0);
    }
    void mend()
    {
        QFile::remove(m_path + QStringLiteral("/filler"));
        if (m_mounted)
            ASSERT_EQ(remount(0), 0) << std::strerror(errno);
        else
            ::chmod(QFile::encodeName(m_path).constData(), 0700);
    }

private:
    int remount(unsigned long flags)
    {
        return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT | flags,
                       "size=64k,mode=0755");
    }

    QTemporaryDir m_dir;
    QString m_path;
    bool m_root = false;
    bool m_mounted = false;
    bool m_failed = false;
};
