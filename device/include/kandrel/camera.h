/* Camera images of a target: capture, image files with their calibration, the recognition
   working folder and QR identification. Paths are UTF-8. */
#ifndef KANDREL_CAMERA_H
#define KANDREL_CAMERA_H

#include "kandrel/export.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Capture modes of Zudiruv_GetImage. */
#define ZUDIRUV_GET_IMAGE_NO_IMAGE        0
#define ZUDIRUV_GET_IMAGE_WITH_PERSPECTIVE 1
#define ZUDIRUV_GET_IMAGE_PLAIN           2

/* Photographs the inserted target into <working path>/Input/image.jpg and fills the target's
   ImageSection. 0 no image; 1 calibrated; 2, 3 the table markers not (all) detected; 4 the
   camera is not calibrated. The last argument is not used. */
KANDREL_API int Zudiruv_GetImage(int x, int y, int mode, ZudiruvTarget* target, int unused);
KANDREL_API int Zudiruv_GetImage_d(ZudiruvDevice device, int x, int y, int mode, ZudiruvTarget* target, int unused);
/* Takes an image file carrying its calibration (JSON in its EXIF comment) as the target's camera
   image. 1 calibrated, 4 not calibrated, 0 failed. */
KANDREL_API int Zudiruv_LoadImage(const char* imagePath, ZudiruvTarget* target);
KANDREL_API int Zudiruv_LoadImage_d(const char* imagePath, ZudiruvTarget* target, ZudiruvDevice device);
/* Empties the target's QR text and resets its image section; 1. */
KANDREL_API int Zudiruv_ResetImage(ZudiruvTarget* target);
KANDREL_API int Zudiruv_ResetImage_d(ZudiruvTarget* target, ZudiruvDevice device);

/* Reads the QR code in a band of the camera image (0 whole, 1 lowest third ... 5 highest third)
   into Image_QR_Text, QR_Code_Text and <working path>/targetIdentification/qr_code.txt.
   1 when a code was read. */
KANDREL_API int Zudiruv_TargetIdentification(ZudiruvTarget* target, int position);
KANDREL_API int Zudiruv_TargetIdentification_d(ZudiruvDevice device, ZudiruvTarget* target, int position);
/* Copies the value that follows `key` ("JN=", "PN=") up to the next '%' into `value`, which must
   hold ZUDIRUV_IMAGE_QR_LEN bytes; 1 when the key occurs, else 0 with `value` untouched. */
KANDREL_API int Zudiruv_ReadParamQrString(const char* text, char* value, const char* key);
KANDREL_API int Zudiruv_ReadParamQrString_d(ZudiruvDevice device, const char* text, char* value, const char* key);

/* Finds every patch of the target in its camera image (patch_centers.txt in the recognition
   folder) and stores their table positions in Patch_Positions, setting Positions_Valid. 1 when
   every patch was found. */
KANDREL_API int Zudiruv_RecognizeTarget(ZudiruvTarget* target);
KANDREL_API int Zudiruv_RecognizeTarget_d(ZudiruvDevice device, ZudiruvTarget* target);
/* Finds the target's four corners in its camera image, by its auto-positioning lines when it has
   them, else by its patch grid, and stores them as table positions (Corner_X, Corner_Y) with the
   outcome in Autopos_Result_Code and _Text (5 lines, 6 corners, 0 failed). 1 when found. */
KANDREL_API int Zudiruv_AutoPositioning_UseImage(ZudiruvTarget* target);
KANDREL_API int Zudiruv_AutoPositioning_UseImage_d(ZudiruvDevice device, ZudiruvTarget* target);
/* Image pixel (x, y) to table units through the six affine coefficients of ImageSection. 1, or
   0 without an output or a device. */
KANDREL_API int Zudiruv_CoordinatesImageToDevice(const float* point, const double* affine, float* out);
KANDREL_API int Zudiruv_CoordinatesImageToDevice_d(ZudiruvDevice device, const float* point, const double* affine,
                                                   float* out);
/* Table units to the image pixel; 0 also when the transform cannot be inverted. */
KANDREL_API int Zudiruv_CoordinatesDeviceToImage(const float* point, const double* affine, float* out);
KANDREL_API int Zudiruv_CoordinatesDeviceToImage_d(ZudiruvDevice device, const float* point, const double* affine,
                                                   float* out);

/* The path of the instrument's auto-positioning preview image, cut to `size` bytes; the result
   is the length of the whole path. */
KANDREL_API int Zudiruv_GetAPPreviewImageFilename(char* buffer, int size);
KANDREL_API int Zudiruv_GetAPPreviewImageFilename_d(ZudiruvDevice device, char* buffer, int size);
/* The recognition working folder (at most 259 bytes); empty means the library path. 1. */
KANDREL_API int Zudiruv_SetWorkingPathTRO(const char* path);
KANDREL_API int Zudiruv_SetWorkingPathTRO_d(ZudiruvDevice device, const char* path);
/* Copies the working folder into `buffer` (260 bytes). 1. */
KANDREL_API int Zudiruv_GetWorkingPathTRO(char* buffer);
KANDREL_API int Zudiruv_GetWorkingPathTRO_d(ZudiruvDevice device, char* buffer);

/* How the target is positioned: 1 by recognition (Use_AutoRecognition 1 or 2), 0 by
   auto-positioning (Use_AutoPositioning 1), else 2. The twin gives 3 for a null device. */
KANDREL_API int Zudiruv_GetAutoPosType(ZudiruvTarget* target);
KANDREL_API int Zudiruv_GetAutoPosType_d(ZudiruvDevice device, ZudiruvTarget* target);

KANDREL_END_DECLS

#endif
