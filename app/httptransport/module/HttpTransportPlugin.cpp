// The HTTP transport as a plugin: the program loads it with its first request, so that Qt's network
// module stays out of the program's start.
#include "http/HttpTransport.h"
#include "httptransport/QtHttpSession.h"

#include <QDebug>
#include <QNetworkProxyFactory>
#include <QObject>

class HttpTransportPlugin final : public QObject, public HttpTransportFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HttpTransportFactory_iid)
    Q_INTERFACES(HttpTransportFactory)

public:
    HttpSession* createSession() override { return new QtHttpSession; }

    void takeSystemProxy() override
    {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery();
        for (const QNetworkProxy& entry : proxies)
            qDebug().noquote() << QStringLiteral("Proxy type %1 - %2").arg(int(entry.type())).arg(entry.hostName());
        // The system always names at least one entry, "no proxy" when it has none.
        const QNetworkProxy first = proxies.value(0, QNetworkProxy(QNetworkProxy::NoProxy));
        QNetworkProxy::setApplicationProxy(first);
    }
};

#include "HttpTransportPlugin.moc"
