/*
 * Asks the X server for its key map and unpacks it; without an X display or a reply the set stays
 * empty.
 */
#include "jobs/HeldKeys.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace HeldKeys {

KeyCodes now()
{
    KeyCodes held;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return held;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return held;
    // The map packs eight keys into a byte, lowest bit first: key code 38 is bit 6 of byte 4.
    for (int code = 0; code < int(held.size()); ++code)
        held[code] = (reply->keys[code / 8] >> (code % 8)) & 1;
    std::free(reply);
    return held;
}

} // namespace HeldKeys
