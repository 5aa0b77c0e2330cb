#pragma once

#include <QTest>

// Waits, running the event loop, until the condition holds. The limit only keeps a broken
// build from hanging the run; nothing is measured.
template <typename Condition> bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, 30000);
}
