/* Waits until a top-level X window with the given title is mapped and prints three times
 * (CLOCK_MONOTONIC, in nanoseconds) on one line: its map event, the creation of the first top-level
 * window after the watch began (Qt makes one as it connects to the display, inside the application
 * object's construction), and the creation of the titled window itself (Qt makes a widget's window
 * when it is first shown). It prints "ready" once it listens, so the program it times is started
 * only after that. At the map it stops the window's program (SIGSTOP to the process its _NET_WM_PID
 * names), so that what is read of the program afterwards (its memory, its processor time) is its
 * state at the map, however long the reader takes; the reader continues or ends it.
 * usage: map_watch <title> [bound in seconds]
 *
 * Without a window manager a program's top-level windows are children of the root window, so one
 * watch on the root's structure sees every one of them created and mapped. */
#include <xcb/xcb.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

/* Qt sets the title before it maps a window, so it is there when the map event arrives. */
/* The creation times of the windows seen so far, to name the titled window's when it is mapped. */
enum { MaxWindows = 256 };
static xcb_window_t created_windows[MaxWindows];
static long long created_at[MaxWindows];
static int created_count;

static long long creation_of(xcb_window_t window)
{
    for (int i = created_count - 1; i >= 0; --i)
        if (created_windows[i] == window)
            return created_at[i];
    return 0;
}

static int has_title(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, const char* title)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), NULL);
    int same = 0;
    if (reply) {
        const int length = xcb_get_property_value_length(reply);
        same = length == (int)strlen(title) && memcmp(xcb_get_property_value(reply), title, (size_t)length) == 0;
        free(reply);
    }
    return same;
}

/* The process that owns the window, as the window says; 0 when it does not say. */
static pid_t owner_of(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), NULL);
    pid_t pid = 0;
    if (reply) {
        if (xcb_get_property_value_length(reply) == 4)
            pid = (pid_t)*(const uint32_t*)xcb_get_property_value(reply);
        free(reply);
    }
    return pid;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: map_watch <title> [bound in seconds]\n");
        return 2;
    }
    /* An unmapped window ends the watcher through the default action of SIGALRM. */
    alarm(argc > 2 ? (unsigned)atoi(argv[2]) : 60);
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "map_watch: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t netWmPid = atom(connection, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        free(error);
        fprintf(stderr, "map_watch: cannot watch the root window\n");
        return 1;
    }
    puts("ready");
    fflush(stdout);
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(connection))) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long stamp = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY && created_count < MaxWindows) {
            created_windows[created_count] = ((xcb_create_notify_event_t*)event)->window;
            created_at[created_count++] = stamp;
        }
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const xcb_window_t window = ((xcb_map_notify_event_t*)event)->window;
            if (has_title(connection, window, netWmName, argv[1]) || has_title(connection, window, XCB_ATOM_WM_NAME, argv[1])) {
                const pid_t owner = owner_of(connection, window, netWmPid);
                if (owner > 0)
                    kill(owner, SIGSTOP);
                printf("%lld %lld %lld\n", stamp, created_count ? created_at[0] : 0LL, creation_of(window));
                free(event);
                xcb_disconnect(connection);
                return 0;
            }
        }
        free(event);
    }
    fprintf(stderr, "map_watch: the display went away\n");
    return 1;
}
