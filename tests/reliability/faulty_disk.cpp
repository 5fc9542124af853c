/*
 * Puts a SQLite file system in front of the default one and registers it as the new default. The
 * first setDiskState call installs it; databases opened by default after that come through
 * faultyOpen, which gives each opened file a method table of wrappers. A wrapper forwards to the
 * real file system unless the shared state says the call must fail. The state is looked at on each
 * such call, so a change also reaches files that are already open.
 */
#include "faulty_disk.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace sb::test {

namespace {

DiskState gState = DiskState::Fine;
// Null until install has run, which is also how setDiskState knows whether to install.
sqlite3_vfs* gReal = nullptr;
// SQLite keeps the pointer it is given at registration, and open files point at gMethods, so both
// live for the whole process.
sqlite3_vfs gFaulty;
sqlite3_io_methods gMethods;

// Our file: the real one follows in the same allocation (szOsFile says how much room it needs).
struct FaultyFile {
  // Must stay the first member: SQLite only knows the sqlite3_file at the start of the allocation,
  // and the casts here rely on both sharing one address.
  sqlite3_file base;
  // One past this struct is the first byte behind it, where the real file system's own file object
  // begins.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// The real methods must get the real file object, since they cast it to their own layout; passing
// the wrapper would make them read the wrong memory.
sqlite3_file* realOf(sqlite3_file* f) {
  return reinterpret_cast<FaultyFile*>(f)->real();
}

int faultyClose(sqlite3_file* f) {
  return realOf(f)->pMethods->xClose(realOf(f));
}
int faultyRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return realOf(f)->pMethods->xRead(realOf(f), buf, n, at);
}
int faultyWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // Refused before the real file is touched, so its bytes stay as they were.
  if (gState == DiskState::Full) return SQLITE_FULL;
  if (gState == DiskState::ReadOnly) return SQLITE_READONLY;
  return realOf(f)->pMethods->xWrite(realOf(f), buf, n, at);
}
int faultyTruncate(sqlite3_file* f, sqlite3_int64 size) {
  // A full disk still lets a file be truncated, so only the read-only state refuses.
  if (gState == DiskState::ReadOnly) return SQLITE_READONLY;
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int faultySync(sqlite3_file* f, int flags) {
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int faultyFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int faultyLock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xLock(realOf(f), level);
}
int faultyUnlock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int faultyCheckReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int faultyFileControl(sqlite3_file* f, int op, void* arg) {
  // A full disk cannot grow a file ahead of time either.
  if (op == SQLITE_FCNTL_SIZE_HINT && gState != DiskState::Fine) return SQLITE_FULL;
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int faultySectorSize(sqlite3_file* f) {
  return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int faultyDeviceCharacteristics(sqlite3_file* f) {
  return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// The store keeps its file locked (exclusive locking mode), so no shared-memory methods are
// needed: SQLite keeps the write-ahead log's index in its own memory then.
int faultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* ours = reinterpret_cast<FaultyFile*>(file);
  // Tells the database itself from its companions, such as the write-ahead log or a journal.
  const bool mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  if (gState == DiskState::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
    // As the real file system answers a file it may not write: the main database opens
    // read-only, nothing beside it can be created.
    if (!mainDb) return SQLITE_CANTOPEN;
    // CREATE is only valid together with READWRITE, so both go. For example READWRITE, CREATE and
    // MAIN_DB (0x106) become READONLY and MAIN_DB (0x101).
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int rc = gReal->xOpen(gReal, name, ours->real(), flags, outFlags);
  // SQLite calls xClose even after a failed open if pMethods is set. Copying the real file's null
  // or non-null keeps faultyClose from calling through a null table.
  ours->base.pMethods = ours->real()->pMethods ? &gMethods : nullptr;
  return rc;
}
int faultyDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (gState == DiskState::ReadOnly) return SQLITE_IOERR_DELETE;
  return gReal->xDelete(gReal, name, syncDir);
}
int faultyAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  const int rc = gReal->xAccess(gReal, name, flags, out);
  if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && gState == DiskState::ReadOnly)
    *out = 0;
  return rc;
}
int faultyFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return gReal->xFullPathname(gReal, name, n, out);
}
int faultyRandomness(sqlite3_vfs*, int n, char* out) {
  return gReal->xRandomness(gReal, n, out);
}
int faultySleep(sqlite3_vfs*, int micros) {
  return gReal->xSleep(gReal, micros);
}
int faultyCurrentTime(sqlite3_vfs*, double* out) {
  return gReal->xCurrentTime(gReal, out);
}
int faultyGetLastError(sqlite3_vfs*, int n, char* out) {
  return gReal->xGetLastError(gReal, n, out);
}
int faultyCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return gReal->xCurrentTimeInt64(gReal, out);
}

void install() {
  // Has to come before the registration below: afterwards the default would be gFaulty itself, and
  // each forwarded call would recurse without end.
  gReal = sqlite3_vfs_find(nullptr);
  gMethods = sqlite3_io_methods{};
  // Version 1 tells SQLite that the table ends before the shared-memory methods, so it never looks
  // for them.
  gMethods.iVersion = 1;
  gMethods.xClose = faultyClose;
  gMethods.xRead = faultyRead;
  gMethods.xWrite = faultyWrite;
  gMethods.xTruncate = faultyTruncate;
  gMethods.xSync = faultySync;
  gMethods.xFileSize = faultyFileSize;
  gMethods.xLock = faultyLock;
  gMethods.xUnlock = faultyUnlock;
  gMethods.xCheckReservedLock = faultyCheckReservedLock;
  gMethods.xFileControl = faultyFileControl;
  gMethods.xSectorSize = faultySectorSize;
  gMethods.xDeviceCharacteristics = faultyDeviceCharacteristics;
  gFaulty = sqlite3_vfs{};
  // Version 2 is the first with xCurrentTimeInt64.
  gFaulty.iVersion = 2;
  // SQLite allocates this many bytes per file: the wrapper plus the real object behind it.
  gFaulty.szOsFile = static_cast<int>(sizeof(FaultyFile)) + gReal->szOsFile;
  gFaulty.mxPathname = gReal->mxPathname;
  gFaulty.zName = "faulty-disk";
  gFaulty.xOpen = faultyOpen;
  gFaulty.xDelete = faultyDelete;
  gFaulty.xAccess = faultyAccess;
  gFaulty.xFullPathname = faultyFullPathname;
  gFaulty.xRandomness = faultyRandomness;
  gFaulty.xSleep = faultySleep;
  gFaulty.xCurrentTime = faultyCurrentTime;
  gFaulty.xGetLastError = faultyGetLastError;
  gFaulty.xCurrentTimeInt64 = faultyCurrentTimeInt64;
  // The 1 makes it the default, so code that names no file system gets it.
  sqlite3_vfs_register(&gFaulty, 1);
}

}  // namespace

void setDiskState(DiskState state) {
  if (!gReal) install();
  gState = state;
}

bool diskStateFromEnvironment(DiskState& state) {
  const char* value = std::getenv("SB_TEST_DISK");
  // A string_view must not be built from null, so an unset variable is treated like an empty one.
  const std::string_view v = value ? value : "";
  if (v.empty() || v == "fine") {
    state = DiskState::Fine;
  } else if (v == "full") {
    state = DiskState::Full;
  } else if (v == "read-only") {
    state = DiskState::ReadOnly;
  } else {
    // The caller's state is left untouched here.
    return false;
  }
  return true;
}

}  // namespace sb::test
