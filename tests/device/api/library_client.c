/* A plain C client of Kandrel64: the library's lifecycle, the null-handle twins and the order of
   the error chain, seen through the exported interface only. */
#define _POSIX_C_SOURCE 200809L

#include "kandrel/kandrel.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int failures = 0;

#define CHECK(cond)                                                          \
    do {                                                                     \
        if (!(cond)) {                                                       \
            fprintf(stdout, "%s:%d: CHECK failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                      \
        }                                                                    \
    } while (0)

/* ---- handlers that record the chain ------------------------------------------------------ */

static char chain[64];        /* one letter per handler call, in order */
static char lastText[1300];   /* text the last handler received */
static int errorResult = 0;   /* what the error handler answers */
static int boxUser = 42;

static void Note(char letter, const char* text)
{
    size_t n = strlen(chain);
    if (n + 1 < sizeof chain) {
        chain[n] = letter;
        chain[n + 1] = '\0';
    }
    snprintf(lastText, sizeof lastText, "%s", text);
}

static int OnError(const char* text) { Note('E', text); return errorResult; }
static void OnDebug(const char* text) { Note('D', text); }
static void OnOtherDebug(const char* text) { Note('d', text); }
static int OnBox(const char* text, const char** parameters, void* user)
{
    Note('W', text);
    return parameters && parameters[0] == NULL && user == &boxUser ? 7 : -1;
}

/* Runs one report (information 0xA002) with stderr captured into `captured`. */
static void ReportCapturingStderr(ZudiruvDevice device, char* captured, size_t size)
{
    FILE* sink = tmpfile();
    int saved = dup(2);
    fflush(stderr);
    dup2(fileno(sink), 2);
    chain[0] = '\0';
    if (device)
        Zudiruv_Savedark_d(1, device);
    else
        Zudiruv_Savedark(1);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    rewind(sink);
    size_t n = fread(captured, 1, size - 1, sink);
    captured[n] = '\0';
    fclose(sink);
}

static const char* kDarkReport = "0xA002 Actual Spectrum saved as dark!\n (Kandrel)\n";

/* ---- lifecycle ---------------------------------------------------------------------------- */

static void TestLifecycle(void)
{
    CHECK(Zudiruv_Get_s_bLibraryInitialized() == 0);
    CHECK(Zudiruv_Get_Device_d() == NULL);
    CHECK(Zudiruv_Get_ActualBaudRate() == -1);

    /* The version text initialises the library on demand. */
    CHECK(strcmp(Zudiruv_Get_s_pDllVersion(), "Kandrel Version: 5.45") == 0);
    CHECK(Zudiruv_Get_s_bLibraryInitialized() == 1);
    ZudiruvDevice first = Zudiruv_Get_Device_d();
    CHECK(first != NULL);
    CHECK(Zudiruv_Get_s_pModel() == first);
    CHECK(((const char*)first)[0] == '\0'); /* the handle reads as the (empty) model text */
    CHECK(Zudiruv_Get_ActualBaudRate() == 0);

    /* A second initialisation keeps the global instance and returns the close result. */
    CHECK(Zudiruv_InitLibrary_d(1) == 1);
    CHECK(Zudiruv_Get_Device_d() == first);
    CHECK(Zudiruv_Get_s_bSingleConnection_d() == 1);

    Zudiruv_Set_s_pProgrammVersion("Tessora 1.0");
    CHECK(strcmp(Zudiruv_Get_s_pProgrammVersion(), "Tessora 1.0") == 0);
    char longVersion[400];
    memset(longVersion, 'v', sizeof longVersion - 1);
    longVersion[sizeof longVersion - 1] = '\0';
    Zudiruv_Set_s_pProgrammVersion(longVersion);
    CHECK(strlen(Zudiruv_Get_s_pProgrammVersion()) == 299);

    /* Close always answers 1 and leaves a fresh instance without the old callbacks. */
    CHECK(Zudiruv_SetErrorHandler(OnError) == 1);
    CHECK(Zudiruv_Close() == 1);
    CHECK(Zudiruv_Get_s_bLibraryInitialized() == 1);
    CHECK(Zudiruv_Get_Device_d() != NULL);
    char captured[2048];
    ReportCapturingStderr(NULL, captured, sizeof captured);
    CHECK(chain[0] == '\0');
    CHECK(strstr(captured, kDarkReport) != NULL);
    CHECK(Zudiruv_ErrorGetLast() == 0xA002);

    /* Clean-up with the close flag frees everything; the next on-demand call starts again. */
    Zudiruv_Set_s_bCloseLibrary(1);
    Zudiruv_CleanLibrary_d();
    CHECK(Zudiruv_Get_Device_d() == NULL);
    CHECK(Zudiruv_Get_s_bLibraryInitialized() == 0);
    CHECK(Zudiruv_Get_uNumTCPDevices_d() == 0);
    CHECK(Zudiruv_SetErrorHandler(NULL) == 1);
    CHECK(Zudiruv_Get_s_bLibraryInitialized() == 1);
    CHECK(Zudiruv_Get_Device_d() != NULL);
    Zudiruv_Set_s_bCloseLibrary(0);

    /* Enumeration mode; without a USB driver the list stays empty and no instance is made. */
    Zudiruv_InitLibrary_d(0);
    CHECK(Zudiruv_Get_s_bLibraryInitialized() == 1);
    CHECK(Zudiruv_Get_s_bSingleConnection_d() == 0);
    CHECK(Zudiruv_Get_uNumUSBDevices_d() == 0);
    CHECK(Zudiruv_Get_USBDeviceByIndex_d(0) == NULL);

    /* Single-connection mode after enumeration cleans first and makes a global instance. */
    Zudiruv_InitLibrary_d(1);
    CHECK(Zudiruv_Get_s_bSingleConnection_d() == 1);
    CHECK(Zudiruv_Get_Device_d() != NULL);

    /* Clean-up without the close flag leaves a usable instance. */
    Zudiruv_CleanLibrary_d();
    CHECK(Zudiruv_Get_s_bLibraryInitialized() == 1);
    CHECK(Zudiruv_Get_Device_d() != NULL);
    CHECK(Zudiruv_Close_d(Zudiruv_Get_Device_d()) == 1);
}

/* ---- null-handle twins -------------------------------------------------------------------- */

typedef long long (*TwinCall)(void);
#define TWIN(name, expr) static long long name(void) { return (long long)(expr); }
#define TWIN_VOID(name, stmt) static long long name(void) { stmt; return 0; }

TWIN(SetErrorHandlerNull, Zudiruv_SetErrorHandler_d(OnError, NULL))
TWIN(SetDoEventsNull, Zudiruv_SetDoEventsHandler_d(NULL, NULL))
TWIN(SetDebugNull, Zudiruv_SetDebugMessageHandler_d(OnDebug, NULL))
TWIN(SetReadNull, Zudiruv_SetZudiruv_ReadHandler_d(NULL, NULL))
TWIN(SetWriteNull, Zudiruv_SetZudiruv_WriteHandler_d(NULL, NULL))
TWIN(ErrorGetLastNull, Zudiruv_ErrorGetLast_d(NULL))
TWIN(ReturnCodeNull, Zudiruv_Get_nReturnCode_d(NULL))
TWIN(CloseNull, Zudiruv_Close_d(NULL))
TWIN(BaudRateNull, Zudiruv_Get_ActualBaudRate_d(NULL))
TWIN(ModelNull, Zudiruv_Get_s_pModel_d(NULL) != NULL)
TWIN(RemoveNull, Zudiruv_RemoveTCPDevice_d(NULL))
TWIN_VOID(ProgressorNull, Zudiruv_SetProgressor_d(NULL, NULL))
TWIN_VOID(ErrorSetCodeNull, Zudiruv_ErrorSetCode_d(NULL, 5))
TWIN_VOID(DebugMessageNull, DebugMessage_d("text", NULL))
TWIN_VOID(SavedarkNull, Zudiruv_Savedark_d(1, NULL))

static void TestNullTwins(void)
{
    static const struct {
        const char* name;
        TwinCall call;
        long long expected;
    } twins[] = {
        {"Zudiruv_SetErrorHandler_d", SetErrorHandlerNull, 0},
        {"Zudiruv_SetDoEventsHandler_d", SetDoEventsNull, 0},
        {"Zudiruv_SetDebugMessageHandler_d", SetDebugNull, 0},
        {"Zudiruv_SetZudiruv_ReadHandler_d", SetReadNull, 0},
        {"Zudiruv_SetZudiruv_WriteHandler_d", SetWriteNull, 0},
        {"Zudiruv_ErrorGetLast_d", ErrorGetLastNull, 0},
        {"Zudiruv_Get_nReturnCode_d", ReturnCodeNull, 0},
        {"Zudiruv_Close_d", CloseNull, 0},
        {"Zudiruv_Get_ActualBaudRate_d", BaudRateNull, 0},
        {"Zudiruv_Get_s_pModel_d", ModelNull, 0},
        {"Zudiruv_RemoveTCPDevice_d", RemoveNull, 0},
        {"Zudiruv_SetProgressor_d", ProgressorNull, 0},
        {"Zudiruv_ErrorSetCode_d", ErrorSetCodeNull, 0},
        {"DebugMessage_d", DebugMessageNull, 0},
        {"Zudiruv_Savedark_d", SavedarkNull, 0},
    };
    ZudiruvDevice global = Zudiruv_Get_Device_d();
    Zudiruv_ErrorSetCode(0x1234);
    for (size_t i = 0; i < sizeof twins / sizeof twins[0]; ++i) {
        long long got = twins[i].call();
        if (got != twins[i].expected) {
            fprintf(stdout, "%s(NULL) gave %lld, expected %lld\n", twins[i].name, got, twins[i].expected);
            ++failures;
        }
    }
    /* None of them touched the global instance. */
    CHECK(Zudiruv_Get_Device_d() == global);
    CHECK(Zudiruv_ErrorGetLast() == 0x1234);
    CHECK(Zudiruv_ErrorGetLast() == 0);

    /* Twins on a real handle do the work. */
    CHECK(Zudiruv_SetErrorHandler_d(NULL, global) == 1);
    Zudiruv_ErrorSetCode_d(global, 0x1101);
    CHECK(Zudiruv_ErrorGetLast_d(global) == 0x1101);
    CHECK(Zudiruv_Get_s_pModel_d(global) == global);
}

/* ---- error chain -------------------------------------------------------------------------- */

static void TestErrorChain(void)
{
    char captured[2048];
    Zudiruv_Close(); /* start from a fresh instance */
    CHECK(Zudiruv_SetErrorHandler(OnError) == 1);
    CHECK(Zudiruv_SetDebugMessageHandler(OnDebug) == 1);
    CHECK(Zudiruv_SetWarningBoxHandler(OnBox, &boxUser) == 1);

    /* A non-zero answer of the error handler ends the chain. */
    errorResult = 1;
    ReportCapturingStderr(NULL, captured, sizeof captured);
    CHECK(strcmp(chain, "E") == 0);
    CHECK(strcmp(lastText, kDarkReport) == 0);
    CHECK(captured[0] == '\0');
    CHECK(Zudiruv_ErrorGetLast() == 0xA002);
    CHECK(Zudiruv_ErrorGetLast() == 0);

    /* Error handler, debug handler, warning box; the box ends the chain. */
    errorResult = 0;
    ReportCapturingStderr(NULL, captured, sizeof captured);
    CHECK(strcmp(chain, "EDW") == 0);
    CHECK(captured[0] == '\0');

    /* A warning box without a user value is never called; the client's handlers heard the text, so
       it does not go to stderr. */
    CHECK(Zudiruv_SetWarningBoxHandler(OnBox, NULL) == 1);
    ReportCapturingStderr(NULL, captured, sizeof captured);
    CHECK(strcmp(chain, "ED") == 0);
    CHECK(captured[0] == '\0');

    /* No handlers at all: stderr only. */
    Zudiruv_SetErrorHandler(NULL);
    Zudiruv_SetDebugMessageHandler(NULL);
    ReportCapturingStderr(NULL, captured, sizeof captured);
    CHECK(chain[0] == '\0');
    CHECK(strstr(captured, kDarkReport) != NULL);
    CHECK(Zudiruv_ErrorGetLast() == 0xA002);

    /* A report from another device reaches the global instance's debug handler. */
    Zudiruv_SetDebugMessageHandler(OnDebug);
    ZudiruvDevice other = Zudiruv_Get_TCPDeviceByIndex_d(Zudiruv_CreateTCPDevice_d());
    CHECK(other != NULL && other != Zudiruv_Get_Device_d());
    Zudiruv_SetDebugMessageHandler_d(OnOtherDebug, other);
    ReportCapturingStderr(other, captured, sizeof captured);
    CHECK(strcmp(chain, "Dd") == 0);
    CHECK(captured[0] == '\0');
    CHECK(Zudiruv_ErrorGetLast_d(other) == 0xA002);
    CHECK(Zudiruv_ErrorGetLast() == 0);

    /* Debug texts go to the debug handler only. */
    chain[0] = '\0';
    DebugMessage("hello\n");
    DebugMessage_d("there\n", other);
    CHECK(strcmp(chain, "Dd") == 0);
    CHECK(strcmp(lastText, "there\n") == 0);
}

/* ---- device lists ------------------------------------------------------------------------- */

static void TestDeviceLists(void)
{
    Zudiruv_Set_s_bCloseLibrary(1);
    Zudiruv_CleanLibrary_d();
    Zudiruv_Set_s_bCloseLibrary(0);
    Zudiruv_InitLibrary_d(1);

    CHECK(Zudiruv_CreateTCPDevice_d() == 0);
    CHECK(Zudiruv_CreateTCPDevice_d() == 1);
    CHECK(Zudiruv_CreateTCPDevice_d() == 2);
    CHECK(Zudiruv_Get_uNumTCPDevices_d() == 3);
    ZudiruvDevice tcp = Zudiruv_Get_TCPDeviceByIndex_d(1);
    CHECK(tcp != NULL && tcp == Zudiruv_Get_TCPDeviceByIndex_d(1));
    CHECK(Zudiruv_Get_TCPDeviceByIndex_d(3) == NULL);
    CHECK(Zudiruv_Get_TCPDeviceByIndex_d(-1) == NULL);

    char description[64] = "x";
    Zudiruv_Get_USBDeviceDescriptionByIndex_d(0, description);
    CHECK(description[0] == '\0');
    CHECK(Zudiruv_Get_USBDeviceByDescription_d("Zudiruv") == NULL);

    /* An unregistered handle leaves the global instance as it is. */
    ZudiruvDevice global = Zudiruv_Get_Device_d();
    int stranger = 0;
    CHECK(Zudiruv_Set_GlobalDeviceInstance_d(&stranger) == global);
    CHECK(Zudiruv_RemoveTCPDevice_d(&stranger) == 0);

    /* Removing the object that is the global instance clears the global instance. */
    CHECK(Zudiruv_Set_GlobalDeviceInstance_d(tcp) == tcp);
    CHECK(Zudiruv_Get_Device_d() == tcp);
    CHECK(Zudiruv_RemoveTCPDevice_d(tcp) == 1);
    CHECK(Zudiruv_Get_Device_d() == NULL);
    CHECK(Zudiruv_Get_ActualBaudRate() == -1);
    CHECK(Zudiruv_Get_uNumTCPDevices_d() == 3);
    ZudiruvDevice again = Zudiruv_Get_TCPDeviceByIndex_d(1);
    CHECK(again != NULL);
    CHECK(Zudiruv_RemoveTCPDevice_d(again) == 1);
    CHECK(Zudiruv_RemoveTCPDevice_d(again) == 0);

    ZudiruvDevice fresh = Zudiruv_CreateUnconnectedGlobalDeviceInstance_d();
    CHECK(fresh != NULL && Zudiruv_Get_Device_d() == fresh);
}

static void TestNameTables(void)
{
    CHECK(strcmp(Zudiruv_Get_s_pIlluminant(2), "D65") == 0);
    CHECK(strcmp(Zudiruv_Get_s_pIlluminant(4), "D55") == 0);
    CHECK(strcmp(Zudiruv_Get_s_pIlluminant(5), "") == 0);
    CHECK(strcmp(Zudiruv_Get_s_pObserver(1), "10") == 0);
    CHECK(strcmp(Zudiruv_Get_s_pObserver(-1), "") == 0);
    CHECK(strcmp(Zudiruv_Get_s_pDensityName(), "Status A") == 0);
    CHECK(strcmp(s_pDensityName[4], "Status I") == 0);
    CHECK(strcmp(s_pLightSource[9], "Custom") == 0);
    CHECK(strcmp(s_pObserver[0], "2") == 0);
    Zudiruv_SetTransLambdaPrecalcFlag();
}

int main(void)
{
    TestLifecycle();
    TestNullTwins();
    TestErrorChain();
    TestDeviceLists();
    TestNameTables();
    Zudiruv_Close();
    if (failures)
        fprintf(stdout, "%d check(s) failed\n", failures);
    else
        fprintf(stdout, "all checks passed\n");
    return failures ? 1 : 0;
}
