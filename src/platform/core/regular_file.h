#pragma once
// Reading a file the player named (a scenario, a configuration): only a regular file is read,
// and whatever else stands at the path is named in the reason, e.g. a folder, a device such as
// /dev/zero (which never ends) or a named pipe (which would wait for a writer forever). Nothing
// here ever blocks: the path is opened without waiting and checked on the open descriptor, so it
// cannot be swapped for a pipe between a check and the read. The game's own files in its save
// folder are opened the same way and, besides, never through a symbolic link.

#include <cstddef>
#include <string>

namespace sb {

// Reads the whole of `path` into `out` when it is a regular file of at most maxBytes; otherwise
// false, with `why` saying what is at the path ("no such file", "a folder, not a file",
// "larger than N bytes", the system's reason). With followLinks false, a symbolic link at the
// path is refused too ("a symbolic link, not a file").
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why,
                     bool followLinks = true);

// Opens one of the game's own files: `flags` as for open(2) (O_RDONLY, O_WRONLY | O_APPEND |
// O_CREAT...; a created file gets mode 0644), never following a symbolic link and never waiting
// (the descriptor is blocking again once it is known to be a regular file, and closes on exec).
// -1 otherwise, with `why` as above; `notAFile` (when given) says whether something other than
// a regular file stands at the path (a link, a folder, a pipe...), which the caller may set
// aside, rather than a refusal of the system (no such file, no permission, a full disk).
int openOwnFile(const std::string& path, int flags, std::string& why, bool* notAFile = nullptr);

// What stands at `path` when it is not a regular file ("a symbolic link, not a file", "a folder,
// not a file", ...), looked at without following a link; "" for a regular file or nothing.
std::string notAnOwnFile(const std::string& path);

}  // namespace sb
