#pragma once
// A disk that fails on request, for the save tests: an SQLite file system installed as the default
// in front of the real one. While it is "full", every write and every growth of a file fails as a
// full disk fails (SQLITE_FULL); while it is "read-only", files open as SQLite opens a file it may
// not write (read-only, and nothing new can be created beside it). Works the same for root, to
// whom permission bits mean nothing. Main thread only, like the store.

namespace sb::test {

enum class DiskState { Fine, Full, ReadOnly };

// Installs the faulty disk as SQLite's default file system (once; later calls only set the state).
void setDiskState(DiskState state);

// SB_TEST_DISK=full|read-only|fine in the environment, or Fine; false for any other value.
bool diskStateFromEnvironment(DiskState& state);

}  // namespace sb::test
