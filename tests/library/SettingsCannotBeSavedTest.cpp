#include "AlertQueue.h"
#include "Harness.h"
#include "Localization.h"
#include "SmallFilesystem.h"
#include "Station.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A disk that fills up while Velmora runs: the user is told once that the settings cannot be
// saved, the stations stay in the list, and the way out reports that they were not saved.
TEST(SettingsCannotBeSaved, TheUserIsToldOnce)
{
    SmallFilesystem disk;
    const auto fault = disk.canMake(SmallFilesystem::Fault::Full)
                           ? SmallFilesystem::Fault::Full
                           : SmallFilesystem::Fault::ReadOnly;
    const QString path = disk.path() + QStringLiteral("/velmora/defaults.plist");
    {
        UserDefaults seed(path);
        seed.setValue(
            "cast",
            QVariantList{Station::make("a", "http://127.0.0.1/a", "Jazz", "")->toVariant()});
    }
    auto program = std::make_unique<Program>(std::make_unique<UserDefaults>(path));
    program->launch();
    ArrayController *bank = program->window.bank();
    ASSERT_EQ(bank->content().size(), 1);
    AlertQueue *alerts = AlertQueue::of(&program->window);
    EXPECT_EQ(alerts->current(), nullptr);

    disk.make(fault);
    for (int i = 0; i < 2; ++i) {
        bank->addObject(Station::make(QStringLiteral("Station %1").arg(i),
                                      QStringLiteral("http://127.0.0.1/%1").arg(i), "Jazz", ""));
        program->delegate.writeStations();
        program->defaults.flush();
        if (i == 0) {
            QTRY_VERIFY_WITH_TIMEOUT(alerts->current(), 20000);
            EXPECT_EQ(alerts->current()->text(), Localization::string("Settings Cannot Be Saved"));
            alerts->current()->buttons().first()->click();
        }
        QTest::qWait(100); // room for a second alert, which must not come
        EXPECT_EQ(alerts->current(), nullptr);
        EXPECT_EQ(alerts->waiting(), 0);
    }
    EXPECT_EQ(bank->content().size(), 3);

    program->delegate.applicationWillTerminate();
    EXPECT_FALSE(program->defaults.save()); // nor is there room beside the file
    disk.mend();
    program.reset();
}

} // namespace
