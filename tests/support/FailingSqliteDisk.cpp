/*
 * Puts a SQLite VFS in front of the default one that forwards its calls, but can make writes and
 * truncations return a chosen error and main databases open read-only. The constructor makes it
 * the default, so connections opened afterwards without naming a VFS go through it, and the
 * destructor puts the former default back. The switches and the saved default are shared by the
 * whole process, so one instance at a time may live.
 */
#include "FailingSqliteDisk.h"

#include <sqlite3.h>

#include <atomic>

namespace pellworth::test {

namespace {

// SQLITE_OK is 0, so it tests as false in the write calls and lets them through.
std::atomic<int> writeFailure{SQLITE_OK};
std::atomic<bool> readOnlyOpens{false};
sqlite3_vfs* realVfs = nullptr;

// Our file, with the real file's bytes right behind it in the same allocation.
struct File {
  // Must stay first: SQLite holds a pointer to this member, and the casts back to File rely on
  // both having the same address.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
const sqlite3_io_methods& realMethods(sqlite3_file* file) { return *real(file)->pMethods; }

int closeFile(sqlite3_file* f) { return realMethods(f).xClose(real(f)); }
int readFile(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return realMethods(f).xRead(real(f), buffer, amount, offset);
}
int writeFile(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // The real file is not touched on failure: with SQLITE_FULL set, the call returns SQLITE_FULL
  // and the stored bytes stay as they were.
  if (const int failure = writeFailure.load()) return failure;
  return realMethods(f).xWrite(real(f), buffer, amount, offset);
}
int truncateFile(sqlite3_file* f, sqlite3_int64 size) {
  if (const int failure = writeFailure.load()) return failure;
  return realMethods(f).xTruncate(real(f), size);
}
int syncFile(sqlite3_file* f, int flags) { return realMethods(f).xSync(real(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return realMethods(f).xFileSize(real(f), size); }
int lockFile(sqlite3_file* f, int level) { return realMethods(f).xLock(real(f), level); }
int unlockFile(sqlite3_file* f, int level) { return realMethods(f).xUnlock(real(f), level); }
int checkReservedLock(sqlite3_file* f, int* out) { return realMethods(f).xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* argument) { return realMethods(f).xFileControl(real(f), op, argument); }
int sectorSize(sqlite3_file* f) { return realMethods(f).xSectorSize(real(f)); }
int deviceCharacteristics(sqlite3_file* f) { return realMethods(f).xDeviceCharacteristics(real(f)); }
int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return realMethods(f).xShmMap(real(f), region, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) { return realMethods(f).xShmLock(real(f), offset, n, flags); }
void shmBarrier(sqlite3_file* f) { realMethods(f).xShmBarrier(real(f)); }
int shmUnmap(sqlite3_file* f, int deleteFlag) { return realMethods(f).xShmUnmap(real(f), deleteFlag); }

// Version 2: write-ahead logging needs the shared-memory calls; memory mapping stays off.
const sqlite3_io_methods kMethods = {2,         closeFile,       readFile,       writeFile, truncateFile,
                                     syncFile,  fileSize,        lockFile,       unlockFile, checkReservedLock,
                                     fileControl, sectorSize,    deviceCharacteristics,    shmMap,
                                     shmLock,   shmBarrier,      shmUnmap,       nullptr,   nullptr};

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  file->base.pMethods = nullptr;
  // One File past the start is the room that szOsFile reserves for the real VFS's own file.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // Journals and write-ahead logs keep their flags. The create flag goes too, as SQLite allows it
  // only together with read-write.
  if (readOnlyOpens.load() && (flags & SQLITE_OPEN_MAIN_DB))
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  const int result = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so this follows what
  // the real VFS did with its own file.
  if (file->real->pMethods) file->base.pMethods = &kMethods;
  return result;
}
int deleteFile(sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); }
int accessFile(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess(realVfs, name, flags, out); }
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return realVfs->xFullPathname(realVfs, name, size, out);
}
void* dlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void dlError(sqlite3_vfs*, int size, char* out) { realVfs->xDlError(realVfs, size, out); }
void (*dlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return realVfs->xDlSym(realVfs, handle, symbol); }
void dlClose(sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); }
int randomness(sqlite3_vfs*, int size, char* out) { return realVfs->xRandomness(realVfs, size, out); }
int sleepFor(sqlite3_vfs*, int microseconds) { return realVfs->xSleep(realVfs, microseconds); }
int currentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int lastError(sqlite3_vfs*, int size, char* out) { return realVfs->xGetLastError(realVfs, size, out); }

sqlite3_vfs vfs;

}  // namespace

FailingSqliteDisk::FailingSqliteDisk() {
  // Looked up before registering; afterwards the default would be this VFS, and its calls would
  // forward to themselves.
  realVfs = sqlite3_vfs_find(nullptr);
  vfs = sqlite3_vfs{};
  vfs.iVersion = 1;
  // SQLite allocates this many bytes per open file: if File takes 16 and the real file 120, it
  // asks for 136.
  vfs.szOsFile = int(sizeof(File)) + realVfs->szOsFile;
  vfs.mxPathname = realVfs->mxPathname;
  vfs.zName = "pellworth-failing-disk";
  vfs.xOpen = openFile;
  vfs.xDelete = deleteFile;
  vfs.xAccess = accessFile;
  vfs.xFullPathname = fullPathname;
  vfs.xDlOpen = dlOpen;
  vfs.xDlError = dlError;
  vfs.xDlSym = dlSym;
  vfs.xDlClose = dlClose;
  vfs.xRandomness = randomness;
  vfs.xSleep = sleepFor;
  vfs.xCurrentTime = currentTime;
  vfs.xGetLastError = lastError;
  sqlite3_vfs_register(&vfs, 1);
}

FailingSqliteDisk::~FailingSqliteDisk() {
  sqlite3_vfs_unregister(&vfs);
  sqlite3_vfs_register(realVfs, 1);  // the default again, not whichever SQLite would pick
  // The switches outlive the object, so they are cleared for the next instance.
  writeFailure = SQLITE_OK;
  readOnlyOpens = false;
}

// Takes effect at the next write or truncation, also on files already open; SQLITE_OK lets them
// through again.
void FailingSqliteDisk::failWrites(int resultCode) { writeFailure = resultCode; }

// Read only when a file is opened, so connections already open keep their access.
void FailingSqliteDisk::openReadOnly(bool readOnly) { readOnlyOpens = readOnly; }

}  // namespace pellworth::test
