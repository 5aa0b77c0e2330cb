#pragma once

#include <QString>

class QObject;

// Receives change reports by key path: an object that wants to know when something it
// observes changes implements this and registers with the observed object.
class KeyValueObserver
{
public:
    virtual void observeValueForKeyPath(const QString &keyPath, QObject *object) = 0;

protected:
    ~KeyValueObserver() = default;
};
