// Fuzz target of firmware files: any bytes, read as the HEX firmware of each model family with
// flash limits (the whole file is read before anything would be sent) and as a binary image whose
// model and boot-ROM versions a client asks for, and as an update archive, load or fail cleanly,
// and are judged whole before anything would be sent.
#include "../../link/LinkTestDevice.h"
#include "../../../support/FuzzInput.h"
#include "control/FirmwareHex.h"
#include "control/FirmwareImage.h"
#include "control/ModelTable.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = tessora::fuzz::writeInput("firmware.bin", data, size);
    for (const char* model : {"Zudiruv nox", "Zudiruv vq", "Zudiruv zq"})
        kandrel::HexFirmwareFault(kandrel::ReadHexFirmware(path, kandrel::models::Resolve(model, 400, 1000).flash));
    const std::vector<std::uint8_t> head(data, data + size);
    kandrel::BinaryImageFault(head, static_cast<long>(size), kandrel::models::Resolve("Zudiruv T100", 695, 1000),
                              "Zudiruv T100");
    kandrel::ArchiveFault(path);

    static tessora::test::LinkTestDevice device;
    char version[51];
    char bootrom[51];
    device->GetFileFirmwareVersion(path.c_str(), version, bootrom);
    const std::string rom = tessora::fuzz::writeInput("bootrom.bin", data, size);
    device->GetFileFirmwareVersion(path.c_str(), version, bootrom);
    std::remove(rom.c_str());
    return 0;
}
