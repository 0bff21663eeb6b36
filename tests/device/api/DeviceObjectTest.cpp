/*
 * Checks the state of a device object when newly built, after its link is closed, and when built
 * while the private heap refuses memory. No instrument is attached: the tests write the object's
 * parts directly and read them back. Closing separates what belongs to a session, which is reset,
 * from what belongs to the client, which stays.
 */
#include "../DeviceIdentity.h"
#include "object/DeviceConnectionInfo.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "kandrel/errors.h"
#include "util/PrivateHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The empty connection record names no instrument, and the caller is the sole owner of the object.
std::unique_ptr<CZudiruvOperations> NewDevice()
{
    return std::make_unique<CZudiruvOperations>(std::make_shared<DeviceConnectionInfo>());
}

TEST(DeviceObject, NewObjectIsUnconnectedWithItsDefaults)
{
    auto d = NewDevice();
    const CMeasuringProtocol& p = d->Protocol;
    EXPECT_EQ(p.nModelCode, 50);
    EXPECT_EQ(p.nFirmwareVersion, 200);
    EXPECT_STREQ(d->identity.s_pModel, "");
    // The capabilities follow them: no framing, "P2"/"P3" skipped as on old model-code-50 firmware.
    EXPECT_EQ(p.Caps.firmware, 200);
    EXPECT_EQ(p.Caps.modelCode, 50);
    EXPECT_FALSE(p.Caps.framedCommands);
    EXPECT_TRUE(p.Caps.skipsHeadPositions);
    EXPECT_EQ(p.bPortClosed, 1);
    EXPECT_EQ(p.nUsbDeviceIndex, -1);
    EXPECT_EQ(p.nPendingApIndex, -1);
    EXPECT_EQ(d->measuring.s_nMeasuringApertureMin, 2);
    EXPECT_EQ(d->measuring.s_nMeasuringApertureMax, 6);
    EXPECT_EQ(d->measuring.s_nCFOption, 1);
    EXPECT_EQ(d->calibration.s_nCalMode, 1);
    EXPECT_EQ(d->linkSettings.s_nEnableEvents, 1);
    EXPECT_EQ(d->corrections.s_nStraylightOn, 1);
    EXPECT_DOUBLE_EQ(d->corrections.s_fDensityCorrFactorA, 1.0);
    EXPECT_DOUBLE_EQ(d->measuring.s_ZudiruvData.Slope_Factor, 1.0);
    EXPECT_FLOAT_EQ(d->corrections.LowSignalCoefficients[5], -0.444f);
    EXPECT_EQ(d->Protocol.hSocket, -1);
    EXPECT_EQ(p.ReplyBuffer.size(), kandrel::kReplyBufferSize);
    EXPECT_EQ(p.AutoPosBuffer.size(), kandrel::kAutoPosBufferSize);
}

TEST(DeviceObject, ClosingKeepsSettingsCallbacksAndLinkCounters)
{
    auto d = NewDevice();
    CMeasuringProtocol& p = d->Protocol;
    std::strcpy(d->paths.s_pZudiruvPath, "/data");
    Zudiruv_SetErrorHandler_d([](const char*) { return 1; }, d.get());
    d->linkSettings.nReturnCode = 3;
    p.bPortClosed = 0;
    // No model code is given, so it stays at 50; Identify also resolves the capabilities, which
    // the close must then undo.
    tessora::test::Identify(*d, {.model = "Zudiruv QMX", .firmware = 612});
    // The arrays and bTransRefApplied get values other than those expected after the close: CalRBW
    // goes from 7 to 50000, CalTW from 7 to 1 and the flag from 0 to 1.
    p.bCalSectionInitialized = 1;
    p.CalRBW.fill(7.0);
    p.CalTW.fill(7.0);
    p.bTransRefApplied = 0;
    p.nResendCount = 4;
    p.nReceiveErrorCount = 2;

    EXPECT_EQ(d->CloseInstrumentLink(), 1);

    EXPECT_EQ(Zudiruv_Get_nReturnCode_d(d.get()), 0);
    // A closed device reports firmware 0, not the 200 of a new object, while the model code is 50
    // in both.
    EXPECT_EQ(p.nFirmwareVersion, 0);
    EXPECT_EQ(p.nModelCode, 50);
    EXPECT_EQ(p.bPortClosed, 1);
    EXPECT_STREQ(d->identity.s_pModel, "");
    EXPECT_EQ(p.Caps.firmware, 0) << "the capabilities of the QMX at 6.12 are gone with it";
    EXPECT_FALSE(p.Caps.qmx);
    EXPECT_DOUBLE_EQ(p.CalRBW[10], 50000.0);
    EXPECT_DOUBLE_EQ(p.CalTW[79], 1.0);
    EXPECT_EQ(p.bTransRefApplied, 1);
    EXPECT_EQ(p.bCalSectionInitialized, 1);
    EXPECT_EQ(p.nResendCount, 4);
    EXPECT_EQ(p.nReceiveErrorCount, 2);
    EXPECT_STREQ(d->paths.s_pZudiruvPath, "/data");
    EXPECT_NE(p.ErrorHandler, nullptr);
}

// At namespace scope because the handler below is a lambda without captures.
std::string debugSeen;

TEST(DeviceObject, MissingMemoryIsReportedAndTheObjectStillExists)
{
    auto observer = NewDevice();
    observer->Protocol.DebugMessageHandler = [](const char* text) { debugSeen += text; };
    CZudiruvOperations* saved = GlobalDeviceInstance;
    // The object under test has no handler while it is being built, so its message is picked up
    // through the global instance.
    GlobalDeviceInstance = observer.get();

    // The switch is not tied to one object: the observer is built before it is set, and it is
    // cleared at once so that later objects get their buffers.
    kandrel::PrivateHeapFailsForTests() = true;
    auto starved = NewDevice();
    kandrel::PrivateHeapFailsForTests() = false;
    GlobalDeviceInstance = saved;

    EXPECT_EQ(starved->run.nLastError, 0x1301);
    EXPECT_TRUE(starved->Protocol.ReplyBuffer.empty());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // and more text may follow.
    EXPECT_EQ(debugSeen.rfind("0x1301 Error: Insufficient memory available.\n (Kandrel)\n", 0), 0u);
}

} // namespace
