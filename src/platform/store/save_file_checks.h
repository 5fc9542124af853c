#pragma once
// The save file's format and the seal, shared by the store that writes the file
// (sqlite_store.cpp) and the checks it passes before it is trusted (save_file_checks.cpp).
// Private to the store: only its .cpp files include it.
//
// The file: one table, settings(key, value), WITHOUT ROWID. `value` has no declared type, so
// SQLite keeps each value exactly as written (an integer stays an integer, the text "12" stays
// text) and the row's own type tells integer keys from string keys. The header's application id
// marks the file as ours and user_version numbers the format, so a foreign database or a file from
// a newer game is refused rather than changed.
//
// Format 2 adds the seal: one more row, whose key is the binary data "seal" (every setting's name
// is text, so none can meet it), holding the sum of a hash of every setting. Each commit rewrites
// it in the same transaction; a file whose settings no longer add up to it was changed on disk.
// A format 1 file (no seal) is read row by row and sealed at its first open.

#include <cstdint>

#include "platform/store/settings_map.h"

namespace sb {

inline constexpr int32_t kApplicationId = 0x5377426B;  // "SwBk"
inline constexpr int kFormatVersion = 2;
inline constexpr int kFirstSealedFormat = 2;

// The sum of a hash of every setting in `map`, as the seal row holds it.
int64_t sealOf(const SettingsMap& map);

}  // namespace sb
