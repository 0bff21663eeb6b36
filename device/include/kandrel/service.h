/* Service functions: instrument configuration upload, firmware update, the light-box fit of the
   transmission workflow and the service report. */
#ifndef KANDREL_SERVICE_H
#define KANDREL_SERVICE_H

#include "kandrel/export.h"
#include "kandrel/files.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Sends a configuration file (".txt") line by line; 1 sent (refused lines are reported one by
   one), 0 not started. An empty path is a cancelled choice. */
KANDREL_API int Zudiruv_SetConfig(const char* path, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_SetConfig_d(const char* path, ZudiruvFileProgress progress, ZudiruvDevice device);

/* Writes new firmware: an archive to a network unit, else a ".bin" image or HEX firmware file
   through the boot manager. `port` is the COM port number (0 for USB). 1 updated, 0 failed. */
KANDREL_API int Zudiruv_FirmwareUpdate(int port, const char* path, ZudiruvFileProgress progress);
KANDREL_API int Zudiruv_FirmwareUpdate_d(int port, const char* path, ZudiruvFileProgress progress, ZudiruvDevice device);
/* Copies the model texts of a firmware file and of the bootrom.bin beside it (200-byte buffers). */
KANDREL_API int Zudiruv_GetFileFirmwareVersion(const char* path, char* model, char* bootrom);
KANDREL_API int Zudiruv_GetFileFirmwareVersion_d(const char* path, char* model, char* bootrom, ZudiruvDevice device);

/* Replaces each patch spectrum of a transmission-workflow target by its equivalent under the
   standard illuminant; 1 when every patch was fitted. */
KANDREL_API int Zudiruv_CalculateLightbox(ZudiruvTarget* target);
KANDREL_API int Zudiruv_CalculateLightbox_d(ZudiruvTarget* target, ZudiruvDevice device);

/* Runs the instrument's self-tests with the operator's help (prompts arrive at the warning-box
   handler) and writes the service report to `path` (null or empty: "Zudiruv_ServiceReport.txt" in
   the library folder). 1 all passed, 2 warnings, 3 errors, 0 not completed (link closed, cancelled,
   a block not answered, the file not written), -1 when the report file cannot be opened. `flag` 0
   also fetches a network unit's extended report beside the report file. */
KANDREL_API int Zudiruv_GetServiceReport(const char* path, int flag);
KANDREL_API int Zudiruv_GetServiceReport_d(const char* path, int flag, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
