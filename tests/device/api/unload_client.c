/* A plain C client that ends with its instrument connected, as a program does that its toolkit
   ends with exit(1): it opens a session with the instrument at 127.0.0.1:<port>, says "connected",
   waits for one line on stdin and calls exit(1) without closing anything. Its callbacks belong to
   state that its exit handler tears down, as a program's static objects go at exit; a callback
   after that prints "callback after exit" and ends the process with status 70.

   usage: unload_client <port> <data folder> */
#include "kandrel/kandrel.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static volatile int tornDown = 0;
static int boxUser = 1;

static void TearDown(void) { tornDown = 1; }

static void Gone(const char* handler, const char* text)
{
    if (!tornDown)
        return;
    printf("callback after exit: %s %s\n", handler, text ? text : "");
    fflush(stdout);
    _exit(70);
}

static int OnError(const char* text) { Gone("error", text); return 1; }
static void OnDebug(const char* text) { Gone("debug", text); }
static void OnDoEvents(void) { Gone("do-events", NULL); }
static void OnProgress(int row, int column) { (void)row; (void)column; Gone("progressor", NULL); }
static int OnBox(const char* text, const char** parameters, void* user)
{
    (void)parameters;
    (void)user;
    Gone("warning box", text);
    return 1;
}

int main(int argc, char** argv)
{
    char line[16];
    if (argc < 3)
        return 2;
    Zudiruv_InitLibrary_d(1);
    Zudiruv_Set_s_pZudiruvPath(argv[2]);
    Zudiruv_Set_s_nEnableSocket(1);
    if (Zudiruv_OpenTcpConnection("127.0.0.1", atoi(argv[1])) != 1 || Zudiruv_Init(0, 0) != 1) {
        printf("no session: 0x%X\n", (unsigned)Zudiruv_ErrorGetLast());
        return 2;
    }
    Zudiruv_SetErrorHandler(OnError);
    Zudiruv_SetDebugMessageHandler(OnDebug);
    Zudiruv_Set_s_nEnableEvents(1);
    Zudiruv_SetDoEventsHandler(OnDoEvents);
    Zudiruv_SetWarningBoxHandler(OnBox, &boxUser);
    Zudiruv_SetProgressor(OnProgress);
    atexit(TearDown);

    printf("connected\n");
    fflush(stdout);
    if (!fgets(line, sizeof line, stdin))
        return 3;
    exit(1);
}
