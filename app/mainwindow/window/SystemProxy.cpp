#include "mainwindow/SystemProxy.h"

#include <QDebug>
#include <QNetworkProxyFactory>

void takeSystemProxy()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery();
    for (const QNetworkProxy& entry : proxies)
        qDebug().noquote() << QStringLiteral("Proxy type %1 - %2").arg(int(entry.type())).arg(entry.hostName());
    // The system always names at least one entry, "no proxy" when it has none.
    const QNetworkProxy first = proxies.value(0, QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkProxy::setApplicationProxy(first);
}
