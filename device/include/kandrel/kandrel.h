/* Kandrel64: the one header a client includes. Each export family has its own header. */
#ifndef KANDREL_KANDREL_H
#define KANDREL_KANDREL_H

#include "kandrel/export.h"
#include "kandrel/records.h"
#include "kandrel/callbacks.h"
#include "kandrel/library.h"
#include "kandrel/devices.h"
#include "kandrel/errors.h"
#include "kandrel/dark.h"
#include "kandrel/settings.h"
#include "kandrel/colour.h"
#include "kandrel/exchange.h"
#include "kandrel/target.h"
#include "kandrel/session.h"
#include "kandrel/formats.h"
#include "kandrel/link.h"
#include "kandrel/table.h"
#include "kandrel/calibration.h"
#include "kandrel/lines.h"
#include "kandrel/measure.h"
#include "kandrel/camera.h"
#include "kandrel/files.h"
#include "kandrel/service.h"

#endif
