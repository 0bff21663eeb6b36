/* The instrument's own file system: single files moved in blocks and checked by MD5, folders
   listed, compared and removed, the file lists that cross the library boundary, and the export of
   a job with the files it names. Device paths use "\" between folders ("\NOX\CHART\..."); local
   paths are UTF-8. Results are 1 for success and 0 for failure unless stated. */
#ifndef KANDREL_FILES_H
#define KANDREL_FILES_H

#include "kandrel/export.h"

#include <stddef.h>
#include <stdint.h>

KANDREL_BEGIN_DECLS

/* Progress of a transfer: a percentage and the debug line formatted last. */
typedef void (*ZudiruvFileProgress)(int percent, const char* text);

/* One file of a transfer list. The library allocates and frees every node; the first node is the
   list's head and never an entry. */
typedef struct DeviceFileList {
    int32_t direction;      /* 0 fetch from the instrument, 1 send to it */
    char localFolder[260];  /* without a final separator */
    char deviceFolder[260]; /* without a final backslash */
    char fileName[260];     /* no folder separators */
    struct DeviceFileList* next;
} DeviceFileList;

/* One text of a folder list; same head rule. */
typedef struct s_list {
    char text[264];
    struct s_list* next;
} s_list;

#ifdef __cplusplus
static_assert(sizeof(DeviceFileList) == 792, "DeviceFileList node layout");
static_assert(offsetof(DeviceFileList, deviceFolder) == 264 && offsetof(DeviceFileList, fileName) == 524
                  && offsetof(DeviceFileList, next) == 784,
              "DeviceFileList field offsets");
static_assert(sizeof(s_list) == 272 && offsetof(s_list, next) == 264, "s_list node layout");
#endif

/* ---- lists (no device) ---- */
KANDREL_API DeviceFileList* list_create_new(void);
KANDREL_API DeviceFileList* list_push_back_new(DeviceFileList* node);
KANDREL_API DeviceFileList* list_push_back(DeviceFileList* node, const void* payload784);
KANDREL_API void list_clear(DeviceFileList* head);
KANDREL_API void list_free(DeviceFileList* head);
/* 1 when the pointer itself is null; it does not look at the list. */
KANDREL_API int list_is_empty(const void* node);
KANDREL_API s_list* s_list_create_new(void);
KANDREL_API s_list* s_list_push_back_new(s_list* node);
KANDREL_API s_list* s_list_push_back(s_list* node, const void* payload264);
KANDREL_API void s_list_clear(s_list* head);
KANDREL_API void s_list_free(s_list* head);
KANDREL_API int s_list_is_empty(const void* node);

/* ---- single files ---- */
KANDREL_API int Zudiruv_GetFile(char* devicePath, const char* localPath, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_GetFile_d(char* devicePath, const char* localPath, ZudiruvFileProgress progress,
                                  ZudiruvDevice device);
KANDREL_API int Zudiruv_PutFile(const char* localPath, char* devicePath, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_PutFile_d(const char* localPath, char* devicePath, ZudiruvFileProgress progress,
                                  ZudiruvDevice device);
KANDREL_API int Zudiruv_SynchFile(const char* localPath, char* devicePath, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_SynchFile_d(const char* localPath, char* devicePath, ZudiruvFileProgress progress,
                                    ZudiruvDevice device);
KANDREL_API int Zudiruv_SynchFolder(const char* localFolder, const char* localRoot, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_SynchFolder_d(const char* localFolder, const char* localRoot, ZudiruvFileProgress progress,
                                      ZudiruvDevice device);
KANDREL_API int Zudiruv_FileExists(const char* localPath);
KANDREL_API int Zudiruv_FileExists_d(ZudiruvDevice device, const char* localPath);
/* Always on the global instance: 1 when the instrument answered "YES". */
KANDREL_API int Zudiruv_FileExistsOnDevice(const char* deviceFolder, const char* fileName);

/* ---- folders and file lists ---- */
KANDREL_API int Zudiruv_GetFolderStructure(s_list* folders, s_list* toList);
KANDREL_API int Zudiruv_GetFolderStructure_d(ZudiruvDevice device, s_list* folders, s_list* toList);
KANDREL_API int Zudiruv_SearchNewFiles(const char* deviceFolder, const char* localFolder, const char* prefix,
                                       int* equal, int* changed, int* added, DeviceFileList* list);
KANDREL_API int Zudiruv_SearchNewFiles_d(ZudiruvDevice device, const char* deviceFolder, const char* localFolder,
                                         const char* prefix, int* equal, int* changed, int* added,
                                         DeviceFileList* list);
KANDREL_API int Zudiruv_GetAllDeviceData(const char* localRoot, const char* prefix, DeviceFileList* list);
KANDREL_API int Zudiruv_GetAllDeviceData_d(ZudiruvDevice device, const char* localRoot, const char* prefix,
                                           DeviceFileList* list);
KANDREL_API int Zudiruv_GetFolderFromDevice(const char* mainfolderdevice, const char* mainfolderpc,
                                            const char* prefix, DeviceFileList* list);
KANDREL_API int Zudiruv_GetFolderFromDevice_d(ZudiruvDevice device, const char* mainfolderdevice,
                                              const char* mainfolderpc, const char* prefix, DeviceFileList* list);
KANDREL_API int Zudiruv_GetFilesFromDevice(DeviceFileList* list, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_GetFilesFromDevice_d(ZudiruvDevice device, DeviceFileList* list, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_SendFilesToDevice(DeviceFileList* list, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_SendFilesToDevice_d(ZudiruvDevice device, DeviceFileList* list, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_SendFolderToDevice(const char* localFolder, const char* deviceFolder, void* ignored,
                                           DeviceFileList* list);
KANDREL_API int Zudiruv_SendFolderToDevice_d(ZudiruvDevice device, const char* localFolder, const char* deviceFolder,
                                             void* ignored, DeviceFileList* list);
KANDREL_API int Zudiruv_SendFolderToDeviceTemp(const char* localFolder, const char* deviceFolder, int* counter,
                                               void* ignored, DeviceFileList* list);
KANDREL_API int Zudiruv_SendFolderToDeviceTemp_d(ZudiruvDevice device, const char* localFolder,
                                                 const char* deviceFolder, int* counter, void* ignored,
                                                 DeviceFileList* list);
KANDREL_API int Zudiruv_CheckExistingFilesOnDevice(const char* deviceFolder, const char* localFolder,
                                                   const char* fileName);
KANDREL_API int Zudiruv_CheckExistingFilesOnDevice_d(ZudiruvDevice device, const char* deviceFolder,
                                                     const char* localFolder, const char* fileName);
KANDREL_API int Zudiruv_SearchFilesInPcFolder(const char* localFolder, ZudiruvFileProgress progress,
                                              const char* prefix, DeviceFileList* list);
KANDREL_API int Zudiruv_SearchFilesInPcFolder_d(ZudiruvDevice device, const char* localFolder,
                                                ZudiruvFileProgress progress, const char* prefix,
                                                DeviceFileList* list);
KANDREL_API int Zudiruv_CheckFolderExistsPc(const char* localPath);
KANDREL_API int Zudiruv_CheckFolderExistsPc_d(ZudiruvDevice device, const char* localPath);
KANDREL_API int Zudiruv_RemoveFolderDevice(const char* devicePath);
KANDREL_API int Zudiruv_RemoveFolderDevice_d(ZudiruvDevice device, const char* devicePath);
KANDREL_API int Zudiruv_RemoveFileDevice(const char* devicePath);
KANDREL_API int Zudiruv_RemoveFileDevice_d(ZudiruvDevice device, const char* devicePath);

/* ---- jobs for the handheld unit ---- */
KANDREL_API int Zudiruv_ExportToNox(const char* jobPath, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_ExportToNox_d(const char* jobPath, ZudiruvFileProgress progress, ZudiruvDevice device);
KANDREL_API int Zudiruv_SendCompleteJobToDevice(const char* jobpath, ZudiruvFileProgress progress,
                                                DeviceFileList* list);
KANDREL_API int Zudiruv_SendCompleteJobToDevice_d(ZudiruvDevice device, const char* jobpath,
                                                  ZudiruvFileProgress progress, DeviceFileList* list);

/* ---- network instruments found by DNS-SD ---- */
/* Browses for `seconds` and replaces the device lists by what was found; the TCP entry count. */
KANDREL_API int Zudiruv_DiscoverTCPDevices(int seconds);
/* The one export meant for another thread: a running discovery ends within about a second. */
KANDREL_API void Zudiruv_CancelDiscoverTCPDevices(void);
KANDREL_API void Zudiruv_Get_IPAddressByIndex_d(unsigned index, char* buffer, int* size);
KANDREL_API void Zudiruv_Get_HostnameByIndex_d(unsigned index, char* buffer, int* size);

KANDREL_END_DECLS

#endif
