// The exported C lists hold the entries of a transfer and the texts of a folder list; inside the
// library they are plain vectors, filled into and read from the caller's list at the boundary.
#pragma once

#include "kandrel/files.h"

#include <string>
#include <vector>

namespace kandrel {

using FileRecords = std::vector<DeviceFileList>; // payloads only; `next` is unused
using NameList = std::vector<std::string>;

// Frees every node after the head and appends one node per record; false for a null head.
bool FillDeviceFileList(DeviceFileList* head, FileRecords records);
bool FillDeviceNameList(s_list* head, NameList names);
// The texts of every node after the head; 0 for a null head (the list is left as it is).
int ReadDeviceNameList(const s_list* head, NameList& names);
// The payloads of every node after the head.
FileRecords ReadDeviceFileList(const DeviceFileList* head);

} // namespace kandrel
