/* Preloaded into a program under test (LD_PRELOAD), it makes the disk fill up for one file name:
 * the first FULL_DISK_AFTER files written under the name FULL_DISK_NAME (or a temporary file of it,
 * "<name>.part...") are written as ever; every write to a later one fails with ENOSPC, as on a disk
 * that has just filled. Other files, and a process without FULL_DISK_NAME, are left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char last_file[PATH_MAX];
static long files_seen;

/* Whether `path` is the named file or a temporary file of it. */
static int of_name(const char* path, const char* name)
{
    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    const size_t length = strlen(name);
    return strncmp(base, name, length) == 0 && (base[length] == '\0' || strncmp(base + length, ".part", 5) == 0);
}

/* Whether a write to `fd` finds the disk full. */
static int disk_full_for(int fd)
{
    const char* name = getenv("FULL_DISK_NAME");
    if (!name || !*name)
        return 0;
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    if (!of_name(path, name))
        return 0;
    const char* after = getenv("FULL_DISK_AFTER");
    const long whole = after ? strtol(after, NULL, 10) : 0;
    pthread_mutex_lock(&lock);
    if (strcmp(path, last_file) != 0) {
        ++files_seen;
        strcpy(last_file, path);
    }
    const int full = files_seen > whole;
    pthread_mutex_unlock(&lock);
    return full;
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    static ssize_t (*next)(int, const void*, size_t);
    if (!next)
        next = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (disk_full_for(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, bytes, size);
}
