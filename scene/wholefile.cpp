// Files written under a temporary name and renamed over the file they
// replace once complete.
#include "scene/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string systemError() { return strerror(errno); }

// The mode a file created with fopen would have: 0666 less the umask.
mode_t creationMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The file that writing name replaces: name itself, or the file that its
// symbolic link points to, and the permission bits the new content gets:
// those of the file replaced, or those of a new file. Returns why no
// regular file may take its place (empty when one may): the target exists
// and is no regular file (a device, a fifo, a folder), may not be written,
// or is a link that leads nowhere.
std::string replaceableTarget(const std::string& name, std::string& target, mode_t& mode)
{
    struct stat st;
    target = name;
    mode = creationMode();
    if (lstat(name.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : systemError(); // ENOENT: a new file
    if (S_ISLNK(st.st_mode)) {
        char* real = realpath(name.c_str(), nullptr);
        if (!real)
            return systemError();
        target = real;
        free(real);
        if (stat(target.c_str(), &st) != 0)
            return systemError();
    }
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (access(target.c_str(), W_OK) != 0)
        return systemError();
    mode = st.st_mode & 0777;
    return std::string();
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        const ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k == 0)
            errno = EIO; // no progress, and no reason given
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The data on the device before the rename makes it the file's content; a
// file system that cannot sync (EINVAL) has nothing more to do.
bool synced(int fd) { return fsync(fd) == 0 || errno == EINVAL; }

} // namespace

bool orv_WriteFileWhole(const std::string& name, const void* data, size_t size, std::string* why)
{
    std::string target;
    mode_t mode = 0;
    std::string reason = replaceableTarget(name, target, mode);
    if (reason.empty()) {
        std::string temporary = folderOf(target) + "/.belune-new-XXXXXX";
        const int fd = mkostemp(&temporary[0], O_CLOEXEC);
        if (fd < 0) {
            reason = systemError();
        } else {
            if (fchmod(fd, mode) != 0 ||
                !writeAll(fd, static_cast<const unsigned char*>(data), size) || !synced(fd))
                reason = systemError();
            if (close(fd) != 0 && reason.empty())
                reason = systemError();
            if (reason.empty() && rename(temporary.c_str(), target.c_str()) != 0)
                reason = systemError();
            if (!reason.empty())
                unlink(temporary.c_str());
        }
    }
    if (why)
        *why = reason;
    return reason.empty();
}
