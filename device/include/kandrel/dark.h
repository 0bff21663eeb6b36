/* Dark reading of the current patch record. */
#ifndef KANDREL_DARK_H
#define KANDREL_DARK_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

/* Keeps the current record's raw sensor counts as its dark counts; with announce 1 the library
   reports information 0xA002. */
KANDREL_API void Zudiruv_Savedark(int announce);
KANDREL_API void Zudiruv_Savedark_d(int announce, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
