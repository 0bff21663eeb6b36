// The link layer alone, without a device object above it: the buffers and shared fields an owner
// would give it, set up here.
#pragma once

#include "link/InstrumentProtocol.h"

#include <cstdint>

namespace tessora::test {

struct BareLink {
    BareLink()
    {
        for (auto* buffer : {&p.ReplyBuffer, &p.ReplyBuffer2})
            buffer->assign(kandrel::kReplyBufferSize, 0);
        for (auto* buffer : {&p.DataBlock, &p.FrameBuffer, &p.PayloadBuffer, &p.AutoPosBuffer})
            buffer->assign(kandrel::kReplyBufferSize, 0);
        p.ReceiveLogBuffer.assign(kandrel::kReplyBufferSize, 0);
        p.Shared.RxText = rxText;
        p.Shared.Cancel = &cancel;
        p.Shared.ReturnCode = &returnCode;
        p.Shared.SocketSwitch = &socketSwitch;
    }
    ~BareLink() { p.ClosePort(); }

    // Runs the link over the socket transport with the client's own read and write handlers.
    void OverHandlers(ZudiruvReadHandler read, ZudiruvWriteHandler write)
    {
        socketSwitch = 1;
        p.ChooseTransport();
        p.ReadHandler = read;
        p.WriteHandler = write;
        p.bPortClosed = 0;
    }

    CInstrumentProtocol p;
    char rxText[kandrel::kReplyBufferSize] = {};
    std::int32_t cancel = 0;
    std::int32_t returnCode = 0;
    std::int32_t socketSwitch = 0;
};

} // namespace tessora::test
