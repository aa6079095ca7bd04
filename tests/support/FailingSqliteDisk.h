#pragma once

namespace pellworth::test {

// Stands in for a disk that fails under SQLite. While an instance lives, it is SQLite's default
// file system and passes everything through to the real one, until told otherwise:
// failWrites(SQLITE_FULL) makes every write of every file opened through it end as on a full
// disk (SQLITE_IOERR_WRITE: a failing one), and openReadOnly(true) opens each file afterwards as
// a file that may not be written. Connections opened through it must be closed before it goes;
// one instance at a time.
class FailingSqliteDisk {
 public:
  FailingSqliteDisk();
  ~FailingSqliteDisk();
  FailingSqliteDisk(const FailingSqliteDisk&) = delete;
  FailingSqliteDisk& operator=(const FailingSqliteDisk&) = delete;

  // SQLITE_OK writes again.
  void failWrites(int resultCode);
  void openReadOnly(bool readOnly);
};

}  // namespace pellworth::test
