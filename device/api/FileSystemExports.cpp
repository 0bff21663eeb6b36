// Exports of the instrument file system: single files, folders and lists, job export. The twins
// of the folder family take the device first, those of the single files last.
#include "api/ExportForms.h"
#include "kandrel/files.h"

using kandrel::OnDevice;
using kandrel::OnGlobal;
using Ops = CZudiruvOperations;

extern "C" {

KANDREL_API int Zudiruv_GetFile_d(char* devicePath, const char* localPath, ZudiruvFileProgress progress,
                                  ZudiruvDevice device)
{
    // OnDevice calls the member function on the object behind the handle and gives 0 for a null
    // handle. Only the handle is tested at this level; paths and callback go on as they came.
    return OnDevice(device, &Ops::GetFile, devicePath, localPath, progress);
}
KANDREL_API int Zudiruv_GetFile(char* devicePath, const char* localPath, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::GetFile, devicePath, localPath, progress);
}
// The source path comes first and the destination second, as in Zudiruv_GetFile_d, so the local
// and the device path change places between the two calls.
KANDREL_API int Zudiruv_PutFile_d(const char* localPath, char* devicePath, ZudiruvFileProgress progress,
                                  ZudiruvDevice device)
{
    return OnDevice(device, &Ops::PutFile, localPath, devicePath, progress);
}
KANDREL_API int Zudiruv_PutFile(const char* localPath, char* devicePath, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::PutFile, localPath, devicePath, progress);
}
// Takes its arguments in the order of Zudiruv_PutFile_d, the local path first.
KANDREL_API int Zudiruv_SynchFile_d(const char* localPath, char* devicePath, ZudiruvFileProgress progress,
                                    ZudiruvDevice device)
{
    return OnDevice(device, &Ops::SynchFile, localPath, devicePath, progress);
}
KANDREL_API int Zudiruv_SynchFile(const char* localPath, char* devicePath, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::SynchFile, localPath, devicePath, progress);
}
// The device comes last here although the call works on a folder. Both paths are local ones; no
// device path is passed.
KANDREL_API int Zudiruv_SynchFolder_d(const char* localFolder, const char* localRoot, ZudiruvFileProgress progress,
                                      ZudiruvDevice device)
{
    return OnDevice(device, &Ops::SynchFolder, localFolder, localRoot, progress);
}
KANDREL_API int Zudiruv_SynchFolder(const char* localFolder, const char* localRoot, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::SynchFolder, localFolder, localRoot, progress);
}
// From here on the twins take the device as their first argument. Where a call is moved from a
// plain form to its twin, the other arguments keep their order.
KANDREL_API int Zudiruv_FileExists_d(ZudiruvDevice device, const char* localPath)
{
    return OnDevice(device, &Ops::FileExists, localPath);
}
KANDREL_API int Zudiruv_FileExists(const char* localPath)
{
    return OnGlobal(&Ops::FileExists, localPath);
}
// This call has no twin, so it reaches the global instance alone; for another device it would
// first have to be made global.
KANDREL_API int Zudiruv_FileExistsOnDevice(const char* deviceFolder, const char* fileName)
{
    return OnGlobal(&Ops::FileExistsOnDevice, deviceFolder, fileName);
}

// Both lists belong to the client and are passed through as pointers; neither is tested or created
// at this level.
KANDREL_API int Zudiruv_GetFolderStructure_d(ZudiruvDevice device, s_list* folders, s_list* toList)
{
    return OnDevice(device, &Ops::GetFolderStructure, folders, toList);
}
KANDREL_API int Zudiruv_GetFolderStructure(s_list* folders, s_list* toList)
{
    return OnGlobal(&Ops::GetFolderStructure, folders, toList);
}
KANDREL_API int Zudiruv_SearchNewFiles_d(ZudiruvDevice device, const char* deviceFolder, const char* localFolder,
                                         const char* prefix, int* equal, int* changed, int* added,
                                         DeviceFileList* list)
{
    // The three counters go to the object as pointers. With a null device nothing is written to
    // them, so a client that reads them after a 0 needs to have set them itself.
    return OnDevice(device, &Ops::SearchNewFiles, deviceFolder, localFolder, prefix, equal, changed, added, list);
}
KANDREL_API int Zudiruv_SearchNewFiles(const char* deviceFolder, const char* localFolder, const char* prefix,
                                       int* equal, int* changed, int* added, DeviceFileList* list)
{
    // Going through the twin gives the same result as OnGlobal: a null global instance is caught
    // there and yields 0.
    return Zudiruv_SearchNewFiles_d(GlobalDeviceInstance, deviceFolder, localFolder, prefix, equal, changed, added,
                                    list);
}
KANDREL_API int Zudiruv_GetAllDeviceData_d(ZudiruvDevice device, const char* localRoot, const char* prefix,
                                           DeviceFileList* list)
{
    return OnDevice(device, &Ops::GetAllDeviceData, localRoot, prefix, list);
}
KANDREL_API int Zudiruv_GetAllDeviceData(const char* localRoot, const char* prefix, DeviceFileList* list)
{
    return OnGlobal(&Ops::GetAllDeviceData, localRoot, prefix, list);
}
// The device folder comes before the PC folder, the reverse of the order in
// Zudiruv_SendFolderToDeviceTemp_d.
KANDREL_API int Zudiruv_GetFolderFromDevice_d(ZudiruvDevice device, const char* mainfolderdevice,
                                              const char* mainfolderpc, const char* prefix, DeviceFileList* list)
{
    return OnDevice(device, &Ops::GetFolderFromDevice, mainfolderdevice, mainfolderpc, prefix, list);
}
KANDREL_API int Zudiruv_GetFolderFromDevice(const char* mainfolderdevice, const char* mainfolderpc, const char* prefix,
                                            DeviceFileList* list)
{
    return OnGlobal(&Ops::GetFolderFromDevice, mainfolderdevice, mainfolderpc, prefix, list);
}
// Works from a list the client supplies, where the folder calls above take paths and a prefix; the
// callback goes along to the object.
KANDREL_API int Zudiruv_GetFilesFromDevice_d(ZudiruvDevice device, DeviceFileList* list, ZudiruvFileProgress progress)
{
    return OnDevice(device, &Ops::GetFilesFromDevice, list, progress);
}
KANDREL_API int Zudiruv_GetFilesFromDevice(DeviceFileList* list, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::GetFilesFromDevice, list, progress);
}
KANDREL_API int Zudiruv_SendFilesToDevice_d(ZudiruvDevice device, DeviceFileList* list, ZudiruvFileProgress progress)
{
    return OnDevice(device, &Ops::SendFilesToDevice, list, progress);
}
KANDREL_API int Zudiruv_SendFilesToDevice(DeviceFileList* list, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::SendFilesToDevice, list, progress);
}
// The unnamed pointer is accepted and dropped, so its value has no effect. It has to stay in the
// signature because clients pass five further arguments after the device.
KANDREL_API int Zudiruv_SendFolderToDeviceTemp_d(ZudiruvDevice device, const char* localFolder,
                                                 const char* deviceFolder, int* counter, void*, DeviceFileList* list)
{
    return OnDevice(device, &Ops::SendFolderToDevice, localFolder, deviceFolder, counter, list);
}
KANDREL_API int Zudiruv_SendFolderToDeviceTemp(const char* localFolder, const char* deviceFolder, int* counter,
                                               void* ignored, DeviceFileList* list)
{
    // `ignored` is handed on merely to fill the twin's parameter list.
    return Zudiruv_SendFolderToDeviceTemp_d(GlobalDeviceInstance, localFolder, deviceFolder, counter, ignored, list);
}
// Runs the same member function as Zudiruv_SendFolderToDeviceTemp_d; the difference is that the
// client gets no counter back.
KANDREL_API int Zudiruv_SendFolderToDevice_d(ZudiruvDevice device, const char* localFolder, const char* deviceFolder,
                                             void*, DeviceFileList* list)
{
    // The member function takes a counter by pointer, so a local one starting at 0 stands in and
    // is discarded on return. A client that needs the count, or wants to carry one over several
    // folders, has to use the form with `counter`.
    int counter = 0;
    return OnDevice(device, &Ops::SendFolderToDevice, localFolder, deviceFolder, &counter, list);
}
KANDREL_API int Zudiruv_SendFolderToDevice(const char* localFolder, const char* deviceFolder, void* ignored,
                                           DeviceFileList* list)
{
    return Zudiruv_SendFolderToDevice_d(GlobalDeviceInstance, localFolder, deviceFolder, ignored, list);
}
// The device folder is named before the local one here, while the sending calls take the local
// folder first. Both are plain strings, so the compiler won't notice a swap.
KANDREL_API int Zudiruv_CheckExistingFilesOnDevice_d(ZudiruvDevice device, const char* deviceFolder,
                                                     const char* localFolder, const char* fileName)
{
    return OnDevice(device, &Ops::CheckExistingFilesOnDevice, deviceFolder, localFolder, fileName);
}
KANDREL_API int Zudiruv_CheckExistingFilesOnDevice(const char* deviceFolder, const char* localFolder,
                                                   const char* fileName)
{
    return OnGlobal(&Ops::CheckExistingFilesOnDevice, deviceFolder, localFolder, fileName);
}
// The callback parameter has no name and isn't passed on, so this search never reports progress
// through it.
KANDREL_API int Zudiruv_SearchFilesInPcFolder_d(ZudiruvDevice device, const char* localFolder, ZudiruvFileProgress,
                                                const char* prefix, DeviceFileList* list)
{
    return OnDevice(device, &Ops::SearchFilesInPcFolder, localFolder, prefix, list);
}
KANDREL_API int Zudiruv_SearchFilesInPcFolder(const char* localFolder, ZudiruvFileProgress progress,
                                              const char* prefix, DeviceFileList* list)
{
    return Zudiruv_SearchFilesInPcFolder_d(GlobalDeviceInstance, localFolder, progress, prefix, list);
}
// Even this question about a PC path needs a device object: with a null handle the answer is 0
// before the path is looked at, which a client can't tell from a 0 given by the object.
KANDREL_API int Zudiruv_CheckFolderExistsPc_d(ZudiruvDevice device, const char* localPath)
{
    return OnDevice(device, &Ops::CheckFolderExistsPc, localPath);
}
KANDREL_API int Zudiruv_CheckFolderExistsPc(const char* localPath)
{
    return OnGlobal(&Ops::CheckFolderExistsPc, localPath);
}
// The path is passed on unchanged and without a question to the user; any confirmation is up to
// the client.
KANDREL_API int Zudiruv_RemoveFolderDevice_d(ZudiruvDevice device, const char* devicePath)
{
    return OnDevice(device, &Ops::RemoveFolderDevice, devicePath);
}
KANDREL_API int Zudiruv_RemoveFolderDevice(const char* devicePath)
{
    return OnGlobal(&Ops::RemoveFolderDevice, devicePath);
}
KANDREL_API int Zudiruv_RemoveFileDevice_d(ZudiruvDevice device, const char* devicePath)
{
    return OnDevice(device, &Ops::RemoveFileDevice, devicePath);
}
KANDREL_API int Zudiruv_RemoveFileDevice(const char* devicePath)
{
    return OnGlobal(&Ops::RemoveFileDevice, devicePath);
}

// The job export returns to the order of the single files, with the device last, and its callback
// does reach the object.
KANDREL_API int Zudiruv_ExportToNox_d(const char* jobPath, ZudiruvFileProgress progress, ZudiruvDevice device)
{
    return OnDevice(device, &Ops::ExportToNox, jobPath, progress);
}
KANDREL_API int Zudiruv_ExportToNox(const char* jobPath, ZudiruvFileProgress progress)
{
    return OnGlobal(&Ops::ExportToNox, jobPath, progress);
}
// The device is first again, and the callback is dropped as in the PC folder search. Progress can
// therefore not be followed through this call, though the list still goes to the object.
KANDREL_API int Zudiruv_SendCompleteJobToDevice_d(ZudiruvDevice device, const char* jobpath, ZudiruvFileProgress,
                                                  DeviceFileList* list)
{
    return OnDevice(device, &Ops::SendCompleteJobToDevice, jobpath, list);
}
KANDREL_API int Zudiruv_SendCompleteJobToDevice(const char* jobpath, ZudiruvFileProgress progress,
                                                DeviceFileList* list)
{
    // `progress` is passed just to match the twin, which ignores it.
    return Zudiruv_SendCompleteJobToDevice_d(GlobalDeviceInstance, jobpath, progress, list);
}

} // extern "C"
