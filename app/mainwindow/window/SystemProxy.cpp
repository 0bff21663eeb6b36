#include "mainwindow/SystemProxy.h"

#include "web/HttpTransportModule.h"

#include "http/HttpTransport.h"

void takeSystemProxy()
{
    // Without the transport nothing is sent, and the module has said why in the error log.
    QString reason;
    if (HttpTransportFactory* transport = HttpTransportModule::factory(reason))
        transport->takeSystemProxy();
}
