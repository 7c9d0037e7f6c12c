/* A shared library whose constructor leaves the file "<its path>.ran"
   beside itself, so that a test can tell whether the library was loaded:
   code the programs refuse must never run, not even its constructor. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

__attribute__((constructor)) static void leaveMark(void)
{
    Dl_info self;
    char marker[4096];
    if (!dladdr((void *)&leaveMark, &self) || !self.dli_fname ||
        snprintf(marker, sizeof marker, "%s.ran", self.dli_fname) >= (int)sizeof marker)
        return;
    const int fd = open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}
