#pragma once
// Reading a file the player named (a scenario, a configuration): only a regular file is read,
// and whatever else stands at the path is named in the reason, e.g. a folder, a device such as
// /dev/zero (which never ends) or a named pipe (which would wait for a writer forever). Nothing
// here ever blocks: the path is opened without waiting and checked on the open descriptor, so it
// cannot be swapped for a pipe between a check and the read.

#include <cstddef>
#include <string>

namespace sb {

// Reads the whole of `path` into `out` when it is a regular file of at most maxBytes; otherwise
// false, with `why` saying what is at the path ("no such file", "a folder, not a file",
// "larger than N bytes", the system's reason).
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why);

// Opens a file of the game's own folder (a save, a log the game appends to) with `flags`
// (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...) only when what is there is a regular file: a
// symbolic link is not followed and a named pipe is refused, not waited on. The descriptor
// returned blocks as usual and closes on exec; -1 with `why` otherwise.
int openOwnFile(const std::string& path, int flags, std::string& why);

// What stands at `path` when it is not a regular file ("a symbolic link, not a file", "a folder,
// not a file", ...), looked at without following a link; "" for a regular file or nothing.
std::string notAnOwnFile(const std::string& path);

}  // namespace sb
