/*
 * Checks which stream URL a file on disk yields and how a path splits into name and extension. The
 * tests write real files into a temporary folder, pass the path to DroppedFile::url and compare
 * the optional it returns, where no value means that the file gives no URL. Tables of cases cover
 * the kinds of file, and further tests cover paths that cannot be read and the limits on file size
 * and URL length. The Files object removes its folder when it goes out of scope, so it has to
 * outlive the calls that read from it.
 */
#include "DroppedFile.h"

#include "Files.h"
#include "Playlist.h"
#include "PropertyList.h"
#include "QtPrinters.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray utf16(const QString &text)
{
    // Without WriteBom the encoder would put no FF FE ahead of the text, and nothing would mark
    // the bytes as UTF-16.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

const QVariantMap Webloc{{"URL", "http://webloc.example/live"}};

struct Case
{
    const char *name;
    QByteArray bytes;
    // No value and an empty text are different results: Empty.webloc has a URL that is "",
    // NoUrl.webloc has none.
    std::optional<QString> url;
};

// The extension is matched with its case. Byte E9 is taken as Latin-1 in Latin.pls and gives a
// URL; in Latin.PLS it falls under the rule for other files, is no valid UTF-8 and gives none.
TEST(DroppedFile, EachExtensionTakesItsOwnRule)
{
    // Keys and types in a webloc are exact: "url" is not "URL", and the number 7 is not turned
    // into text. In Latin.pls a lone carriage return ends the line, so "more" stays out of the
    // URL.
    const QList<Case> cases{
        {"Jazz.webloc", PropertyList::writeXml(Webloc), "http://webloc.example/live"},
        {"Jazz.webloc", PropertyList::writeBinary(Webloc), "http://webloc.example/live"},
        {"Empty.webloc", PropertyList::writeXml(QVariantMap{{"URL", ""}}), ""},
        {"NoUrl.webloc", PropertyList::writeXml(QVariantMap{{"url", "http://x/"}}), {}},
        {"Number.webloc", PropertyList::writeXml(QVariantMap{{"URL", 7}}), {}},
        {"Array.webloc", PropertyList::writeXml(QVariantList{Webloc}), {}},
        {"Garbage.webloc", "<?xml version=\"1.0\"?><plist><dict><key>URL", {}},
        {"Text.webloc", "http://not.a.plist/", {}},
        // Playlists give their first entry (the rules of each kind are in PlaylistTest).
        {"Extended.m3u", "#EXTM3U\r\n#EXTINF:-1,Jazz\r\nhttp://m3u.example/a\r\n",
         "http://m3u.example/a"},
        {"Plain.m3u", "http://m3u.example/b\n", "http://m3u.example/b"},
        {"Wide.m3u", utf16("http://m3u.example/\u00fc\n"),
         QStringLiteral("http://m3u.example/\u00fc")},
        {"Latin.m3u", "http://m3u.example/caf\xe9\n",
         QStringLiteral("http://m3u.example/caf\u00e9")},
        {"Lines.m3u", "\n\n\n", {}},
        {"Empty.m3u", "", {}},
        {"Jazz.pls", "[playlist]\r\nNumberOfEntries=1\r\nFile1=http://pls.example:8000/\r\n",
         "http://pls.example:8000/"},
        {"Title.pls",
         "[playlist]\ntitle1=see http://info.example/ here\nfile1=http://pls.example/\n",
         "http://pls.example/"},
        {"Wide.pls", utf16("[playlist]\nFile1=http://pls.example/\u266b\n"),
         QStringLiteral("http://pls.example/\u266b")},
        {"Latin.pls", "File1=http://pls.example/caf\xe9\rmore",
         QStringLiteral("http://pls.example/caf\u00e9")},
        {"Https.pls", "File1=https://secure.example/\n", "https://secure.example/"},
        {"Mms.pls", "[playlist]\nFile1=mms://pls.example/\n", "mms://pls.example/"},
        // Without a File entry: from the first "http" to the end of its line.
        {"NoFile.pls", "[playlist]\nStream=see http://old.example/ here\r\n",
         "http://old.example/ here"},
        {"NoHttp.pls", "[playlist]\nStream=mms://pls.example/\n", {}},
        {"Empty.pls", "", {}},
        // Every other file: the first link of its UTF-8 text.
        {"Jazz.asx",
         "<ASX version=\"3.0\">\r\n<ENTRY><title>Jazz</title>\r\n<Ref "
         "HREF=\"http://asx.example/live\"/>"
         "</ENTRY></ASX>\r\n",
         "http://asx.example/live"},
        {"Wide.asx", utf16("<asx><ref href=\"http://asx.example/\"/></asx>"), {}},
        {"Radio.PLS", "[playlist]\nFile1=http://upper.example/\n", "http://upper.example/"},
        {"Latin.PLS", "File1=http://upper.example/caf\xe9\n", {}},
        {"Radio.M3U", "#EXTM3U\nhttp://upper.example/m3u\n", "http://upper.example/m3u"},
        // Not the property-list rule: the first link of the XML text is its DOCTYPE address.
        {"Radio.WEBLOC", PropertyList::writeXml(Webloc),
         "http://www.apple.com/DTDs/PropertyList-1.0.dtd"},
        {"notes", "Listen at www.jazz.example/live.", "http://www.jazz.example/live"},
        {"Mail.txt", "ask desk@jazz.example", "mailto:desk@jazz.example"},
        {"Nothing.txt", "no link at all", {}},
    };
    Files files;
    for (const Case &c : cases) {
        // The row's index names a folder, so the two Jazz.webloc rows become 0/Jazz.webloc and
        // 1/Jazz.webloc. This needs c to be a reference into the list; a copy would have no index.
        const QString path =
            files.write(QStringLiteral("%1/%2").arg(&c - cases.data()).arg(c.name), c.bytes);
        const std::optional<QString> url = DroppedFile::url(path);
        EXPECT_EQ(url, c.url) << c.name << " " << url.value_or("(none)").toStdString();
    }
}

TEST(DroppedFile, WhatCannotBeReadGivesNoUrl)
{
    Files files;
    EXPECT_FALSE(DroppedFile::url(files.path("missing.m3u")));
    EXPECT_FALSE(DroppedFile::url(files.folder()));
    // The returned path is that of the file inside, so its absolutePath() is a folder whose name
    // ends like a playlist's.
    const QString folder = files.write("Folder.pls/inside", "x");
    EXPECT_FALSE(DroppedFile::url(QFileInfo(folder).absolutePath()));
    // Pipes and devices are no files: reading one would block or never end.
    EXPECT_FALSE(DroppedFile::url("/dev/zero"));
}

TEST(DroppedFile, AFileWithoutReadRightsGivesNoUrl)
{
    Files files;
    const QString locked = files.write("Locked.m3u", "http://locked.example/\n");
    // An empty set of permissions is mode 0, which shuts out the owner as well.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // The folder stays open to everyone, so that only the file's own rights keep it shut.
    QFile::setPermissions(files.folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                              QFileDevice::ExeOther);

    // Root reads anything, as the tests do under CI: the file is read in a child that gives
    // up root for an ordinary user first.
    enum Outcome { NoUrl = 0, AUrl = 1, ReadAnyway = 2, CannotDrop = 3 };
    // The child reports through its exit code. It has to be a process of its own, because root
    // once given up with setuid() cannot be taken back for the tests that follow.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (geteuid() == 0) {
            const passwd *nobody = getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            // Groups go first and the user last: after setuid() the process no longer has the
            // right to change its groups.
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                _exit(CannotDrop);
        }
        // If a plain open succeeds, the rights do not bind this process and the result would prove
        // nothing, so the test is skipped.
        if (QFile(locked).open(QIODevice::ReadOnly))
            _exit(ReadAnyway);
        // _exit() runs no destructors, so the child does not remove the temporary folder that the
        // parent still uses.
        _exit(DroppedFile::url(locked) ? AUrl : NoUrl);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == ReadAnyway)
        GTEST_SKIP() << "running with the rights to read anything";
    ASSERT_NE(WEXITSTATUS(status), CannotDrop);
    EXPECT_EQ(WEXITSTATUS(status), NoUrl);
}

TEST(DroppedFile, AFileAbove16MiBIsNoPlaylist)
{
    Files files;
    // A short entry ahead of 16 MiB of comment: the file is read, up to the last byte.
    QByteArray exact = "http://big.example/\n#";
    // The text so far is 21 bytes long, so MaxSize - 21 more bring the file to exactly MaxSize.
    // One further byte, in Big.m3u, is over the limit.
    exact.append(QByteArray(DroppedFile::MaxSize - exact.size(), 'a'));
    EXPECT_EQ(DroppedFile::url(files.write("Exact.m3u", exact)), "http://big.example/");
    EXPECT_FALSE(DroppedFile::url(files.write("Big.m3u", exact + 'a')));
}

TEST(DroppedFile, AUrlAbove64KiBIsNone)
{
    Files files;
    const QByteArray longest =
        "http://long.example/" + QByteArray(Playlist::MaxUrlLength - 20, 'a');
    struct Long
    {
        const char *name;
        QByteArray bytes;
        bool taken;
    };
    const QList<Long> cases{
        {"Longest.m3u", longest + "\n", true},
        {"Longer.m3u", longest + "a\n", false},
        {"Longer.pls", "[playlist]\nFile1=" + longest + "a\n", false},
        {"Longer.txt", "see " + longest + "a", false},
        {"Longer.webloc", PropertyList::writeBinary(QVariantMap{{"URL", longest + 'a'}}), false},
        // One line of 16 MiB from its "http" on.
        {"Line.pls", "x=http://" + QByteArray(DroppedFile::MaxSize - 9, 'a'), false},
    };
    for (const Long &c : cases) {
        const std::optional<QString> url = DroppedFile::url(files.write(c.name, c.bytes));
        EXPECT_EQ(url.has_value(), c.taken) << c.name;
        if (url) {
            // A URL at the limit has to come back whole, not cut short.
            EXPECT_EQ(url->size(), Playlist::MaxUrlLength) << c.name;
        }
    }
}

TEST(DroppedFile, NameAndExtensionOfThePath)
{
    struct Names
    {
        QString path, name, extension;
    };
    // The last dot of the last path part divides: "Jazz.FM.webloc" keeps "Jazz.FM". A leading dot
    // begins no extension, a trailing one is dropped, and a dot in a parent folder does not count.
    const QList<Names> cases{
        {"/music/Jazz.FM.webloc", "Jazz.FM", "webloc"},
        {"/music/Radio.PLS", "Radio", "PLS"},
        {"/music/notes", "notes", ""},
        {"/music/.hidden", ".hidden", ""},
        {"/music/trailing.", "trailing", ""},
        {"relative/My Radio.m3u", "My Radio", "m3u"},
        {"/music/folder.pls/", "folder", "pls"},
        {"/dotted.dir/plain", "plain", ""},
    };
    for (const Names &c : cases) {
        EXPECT_EQ(DroppedFile::name(c.path), c.name) << c.path.toStdString();
        EXPECT_EQ(DroppedFile::extension(c.path), c.extension) << c.path.toStdString();
    }
}

} // namespace
