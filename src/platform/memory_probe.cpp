#include "platform/memory_probe.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

namespace plat {

// The kernel checks the source range in both ways below, so a bad address fails instead of faulting.
bool ReadMemory(uint64_t address, void* out, size_t size)
{
    void* source = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    struct iovec local = {out, size};
    struct iovec remote = {source, size};
    ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(size))
        return true;
    if (got >= 0 || (errno != EPERM && errno != ENOSYS))
        return false;
    // Where the call is not allowed (some sandboxes), pass the bytes through a pipe.
    int fds[2];
    if (size > 4096 || pipe(fds) != 0)
        return false;
    bool ok = write(fds[1], source, size) == static_cast<ssize_t>(size) &&
              read(fds[0], out, size) == static_cast<ssize_t>(size);
    close(fds[0]);
    close(fds[1]);
    return ok;
}

bool IsMappedAddress(uint64_t address)
{
    unsigned char byte;
    return ReadMemory(address, &byte, 1);
}

bool ModuleOfAddress(uint64_t address, char* out, size_t size)
{
    if (size > 0)
        out[0] = '\0';
    Dl_info info = {};
    if (!dladdr(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &info) || !info.dli_fname)
        return false;
    std::snprintf(out, size, "%s", info.dli_fname);
    return true;
}

} // namespace plat
