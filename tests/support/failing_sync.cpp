// Preloaded into a test: a volume that takes every write but refuses the data when it is
// synced, as a full network share or a disk that allocates late does.
#include <cerrno>

extern "C" int fsync(int) {
    errno = ENOSPC;
    return -1;
}

extern "C" int fdatasync(int) {
    errno = ENOSPC;
    return -1;
}
