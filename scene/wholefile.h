// Files written whole or not at all: the screenshots and the view-state
// file replace an earlier file of their name only once the new content is
// complete, so a failed write (a full disk, a file-size limit) loses
// nothing.
#ifndef BELUNE_SCENE_WHOLEFILE_H
#define BELUNE_SCENE_WHOLEFILE_H

#include <cstddef>
#include <string>

// Writes size bytes of data as the whole content of the file name. They are
// written under a temporary name in the folder of the file to replace,
// synced, and renamed to it only once complete; on any failure the
// temporary file is removed and an earlier file of that name stays as it
// was. name may be a symbolic link: the file it points to is replaced and
// the link stays. A target that exists but is not a writable regular file
// (a device, a fifo, a folder), or a link that leads nowhere, is not
// written. A replaced file keeps its permission bits; a new one gets those
// of any new file (0666 less the umask).
//
// Returns true on success; otherwise false, with why (when not null) set
// to a short reason, such as "File too large" or "not a regular file".
//
// A write past the process's file-size limit fails here with EFBIG only
// when SIGXFSZ is ignored; the belune program ignores it from its start.
bool orv_WriteFileWhole(const std::string& name, const void* data, size_t size,
                        std::string* why = nullptr);

#endif
