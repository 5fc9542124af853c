#pragma once
// Where the settings live when the command line names no --save-dir.

#include <filesystem>

namespace sb {

// $XDG_DATA_HOME/switchback when XDG_DATA_HOME is an absolute path (relative or empty values are
// ignored, as the XDG base directory rules say), else $HOME/.local/share/switchback. Either
// argument may be null (unset). Throws StoreError when neither gives an absolute directory.
std::filesystem::path defaultSaveDirectory(const char* xdgDataHome, const char* home);

// The same, from this process's environment.
std::filesystem::path defaultSaveDirectory();

}  // namespace sb
