#include "MprisRootAdaptor.h"
#include "MprisService.h"

#include "Bundle.h"

#include <QMetaObject>

MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{}

QString MprisRootAdaptor::identity() const
{
    return Bundle::name();
}

QString MprisRootAdaptor::desktopEntry() const
{
    // The name of the desktop entry that the package installs, without ".desktop".
    return Bundle::name().toLower();
}

void MprisRootAdaptor::Raise()
{
    Q_EMIT m_service->raiseRequested();
}

void MprisRootAdaptor::Quit()
{
    // After the answer has gone out, so that the caller hears that the call was taken.
    QMetaObject::invokeMethod(
        m_service, [service = m_service] { Q_EMIT service->quitRequested(); },
        Qt::QueuedConnection);
}
