#include <QApplication>
#include <gtest/gtest.h>

// Every test executable runs with a real QApplication, so widgets, dialogs and the event
// loop are the real ones.
int main(int argc, char **argv)
{
    // Set before anything reads the locale; programs that the tests start inherit it.
    qputenv("LC_ALL", VELMORA_TEST_LOCALE);
    qputenv("LANG", VELMORA_TEST_LOCALE);
    qunsetenv("LANGUAGE");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
