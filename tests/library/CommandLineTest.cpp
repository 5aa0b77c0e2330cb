/*
 * Runs the built program with single options and checks its exit code and output. Version and help
 * go through a helper that takes the display settings out of the environment, so an answer that
 * needed a window system would fail. The unknown option is tried with the offscreen platform and
 * must end in an error.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// --help and --version answer where no display is: no X or Wayland display and no platform
// chosen, as over ssh or in a package check.
void runWithoutDisplay(QProcess &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    program.start(VELMORA_EXECUTABLE, arguments);
    program.waitForFinished(30000);
}

TEST(CommandLine, VersionAndHelpAnswerWithoutADisplay)
{
    struct Case
    {
        // The arguments also name the case in a failure message.
        QStringList arguments;
        QByteArray expected;
    };
    const Case cases[] = {
        {{"--version"}, "Velmora " VELMORA_VERSION "\n"},
        {{"-v"}, "Velmora " VELMORA_VERSION "\n"},
        // Asked along with files, the answer still comes and no file is read.
        {{"/nonexistent/list.m3u", "--version"}, "Velmora " VELMORA_VERSION "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        runWithoutDisplay(program, c.arguments);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // Compared as a whole, so any further line on standard output fails the test.
        EXPECT_EQ(program.readAllStandardOutput(), c.expected);
    }

    QProcess help;
    runWithoutDisplay(help, {"--help"});
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    // The usage line begins with the path the program was started by.
    EXPECT_TRUE(text.startsWith("Usage: " VELMORA_EXECUTABLE " [options] [files...]"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("--version")) << text.toStdString();
    EXPECT_TRUE(text.contains("files")) << text.toStdString();
}

TEST(CommandLine, AnUnknownOptionIsRefused)
{
    // A folder of its own keeps the user's settings untouched, even if the program went on to
    // start.
    const QTemporaryDir settings;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", settings.path());
    program.setProcessEnvironment(env);
    program.start(VELMORA_EXECUTABLE, {"--no-such-option"});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 1);
    // The complaint belongs on standard error, and it names the option without its dashes.
    EXPECT_TRUE(program.readAllStandardError().contains("Unknown option 'no-such-option'"));
}

} // namespace
