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

}  // namespace sb
