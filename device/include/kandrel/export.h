/* Export and linkage markers shared by every public header of Kandrel64. */
#ifndef KANDREL_EXPORT_H
#define KANDREL_EXPORT_H

#if defined(KANDREL_BUILDING)
#define KANDREL_API __attribute__((visibility("default")))
#else
#define KANDREL_API
#endif

#ifdef __cplusplus
#define KANDREL_BEGIN_DECLS extern "C" {
#define KANDREL_END_DECLS }
#else
#define KANDREL_BEGIN_DECLS
#define KANDREL_END_DECLS
#endif

/* The opaque device handle: clients never look inside a device object. */
typedef void* ZudiruvDevice;

#endif
