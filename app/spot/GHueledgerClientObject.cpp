/*
 * Frees what one request holds; the reply goes while the client's fields still exist, because its
 * destructor clears client->reply.
 */
#include "spot/GHueledgerClientObject.h"

#include "spot/GHueledgerReply.h"
#include "spot/HueledgerResponseData.h"

GHueledgerClientObject::GHueledgerClientObject() = default;

GHueledgerClientObject::~GHueledgerClientObject()
{
    delete reply;
    delete response;
}

void GHueledgerClientObject::clearResponse()
{
    delete response;
    response = nullptr;
}
