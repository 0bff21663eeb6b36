// The CGATS measurement writers. Each takes the device object, the target record and a UTF-8
// path and returns 1 when the file was written, 0 when it could not be created. The standard
// writers take the column direction as well: 1 writes each line left to right, 0 right to left.
#pragma once

#include "kandrel/records.h"

class CZudiruvOperations;

namespace kandrel {

int SaveTarget_Spectral(CZudiruvOperations* device, ZudiruvTarget* target, const char* path, int direction);
int SaveTarget_Lab(CZudiruvOperations* device, ZudiruvTarget* target, const char* path, int direction);
int SaveTarget_XYZ(CZudiruvOperations* device, ZudiruvTarget* target, const char* path, int direction);
int SaveTarget_Density(CZudiruvOperations* device, ZudiruvTarget* target, const char* path, int direction);
int SaveTarget_Opacity(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);

// Column-ordered variants: 1 left to right, 2 right to left.
int SaveTarget_Spectral1(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_Lab1(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_XYZ1(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_Density1(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_Spectral2(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_Lab2(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_XYZ2(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_Density2(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);

// Raw-data dumps.
int SaveTarget_ADC(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_Dark(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_White(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_ADCWhite(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);
int SaveTarget_ADC10(CZudiruvOperations* device, ZudiruvTarget* target, const char* path);

// Converts a CREATED text ("May 4, 2021  09:05") to "%Y-%m-%dT%H:%M:%S" in a 26-byte buffer;
// false when the text does not convert.
bool FormatCgatsDate(const char* created, char* output);

} // namespace kandrel
