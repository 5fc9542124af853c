#pragma once
// Reading a file the player named (a scenario, a configuration): only a regular file is read,
// and whatever else stands at the path is named in the reason, e.g. a folder, a device such as
// /dev/zero (which never ends) or a named pipe (which would wait for a writer forever). Nothing
// here ever blocks: the path is opened without waiting and checked on the open descriptor, so it
// cannot be swapped for a pipe between a check and the read. The game's own files in its save
// folder are opened the same way and, besides, never through a symbolic link.

#include <cstddef>
#include <string>
#include <string_view>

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

// Reads the whole of one of the game's own files (opened as openOwnFile does: no link, no pipe,
// no device) when it holds at most maxBytes; the size is checked before anything is allocated.
// False otherwise, with `why` and `notAFile` as for openOwnFile ("larger than N bytes" is not
// `notAFile`).
bool readOwnFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why,
                 bool* notAFile = nullptr);

// Replaces one of the game's own files with `bytes`: written whole to "<path>.partial", put on
// the disk, then renamed over `path`, so that a crash or a full disk leaves the old file or the
// new one, never half of either. What stands at `path` or at the temporary name when it is not a
// regular file (a folder, a pipe, a link) is set aside first and named in `asideAs`. False with
// `why` when the new file could not be kept (the old one is then untouched).
bool replaceOwnFile(const std::string& path, std::string_view bytes, std::string& why,
                    std::string* asideAs = nullptr);

// Makes sure `path` is a folder of the game's own: created when missing; a link, a file or
// anything else standing there is set aside (its new name in `asideAs`). False with `why` when
// no folder can be had there.
bool ownFolder(const std::string& path, std::string& why, std::string* asideAs = nullptr);

// Moves whatever stands at `path` (a link, a folder, a pipe) to the first free "<path>.aside-N",
// leaving the name free for a file of the game's own. The new name, or "" when it cannot be moved.
std::string setAside(const std::string& path);

// Writes all of `text` to `fd`; false on an error (errno says which).
bool writeWhole(int fd, std::string_view text);

}  // namespace sb
