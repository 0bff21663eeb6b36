// Fuzz target of the SOAP answer reader: any bytes read as an answer either give a message or a
// fault of the reader's own; either way the message can be asked for its parts and written again.
#include "soap/SoapMessage.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SoapMessage answer;
    answer.setContent(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    answer.faultCode();
    answer.faultString();
    answer.method().name();
    answer.returnValue().toString();
    answer.toXml();
    return 0;
}
