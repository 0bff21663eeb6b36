// The HTTP transport is a plugin beside the report library, loaded with the program's first request:
// Qt's network module, which only the transport needs, stays out of the program's start.
#pragma once

#include <QString>

class HttpTransportFactory;

namespace HttpTransportModule {

// The transport, loaded on the first call and kept; null when the plugin could not be loaded, with
// `reason` saying why (also logged once). An HttpClient's transport source.
HttpTransportFactory* factory(QString& reason);

} // namespace HttpTransportModule
