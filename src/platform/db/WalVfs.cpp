#include "platform/db/WalVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace payrun::platform::db {
namespace {

// A commit appends to the log one 24-byte frame header and one page per
// page it changed, each written separately: a pay run's commit of thirty
// pages costs sixty small writes, half of them unaligned. Here the frames
// gather in memory and reach the file in one write when the frame that
// ends the commit has been written, before SQLite publishes the commit to
// other connections. Anything that reads, sizes, syncs or truncates the
// log, or writes it out of order, sees the gathered frames written first.

constexpr int FrameHeaderSize = 24;
constexpr int BufferCapacity = 4 << 20;

struct TWalFile {
  sqlite3_file Base;
  sqlite3_file* Real;
  unsigned char* Buffer;
  sqlite3_int64 BufferStart;
  int BufferLength;
  sqlite3_int64 NextOffset;  // where the last write ended: a write there extends the log
  bool CommitFrameOpen;  // the header of a commit frame is in, its page is next
};

sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
TWalFile* Wal(sqlite3_file* file) { return reinterpret_cast<TWalFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Wal(file)->Real; }

// The platform's file system takes at most 128 KiB per write (more than
// its largest page): the frames go out in pieces of 64 KiB.
constexpr int WriteLimit = 64 << 10;

int Flush(TWalFile* w) {
  int rc = SQLITE_OK;
  for (int done = 0; rc == SQLITE_OK && done < w->BufferLength; done += WriteLimit)
    rc = w->Real->pMethods->xWrite(w->Real, w->Buffer + done, std::min(WriteLimit, w->BufferLength - done),
                                   w->BufferStart + done);
  w->BufferLength = 0;
  return rc;
}

bool Overlaps(const TWalFile* w, sqlite3_int64 offset, int amount) {
  return w->BufferLength > 0 && offset < w->BufferStart + w->BufferLength && offset + amount > w->BufferStart;
}

// A frame header whose "database size" word is set ends a commit.
bool CommitHeader(const void* data) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

bool PageSize(int amount) { return amount >= 512 && (amount & (amount - 1)) == 0; }

int Close(sqlite3_file* file) {
  TWalFile* w = Wal(file);
  const int flushed = Flush(w);
  const int closed = w->Real->pMethods ? w->Real->pMethods->xClose(w->Real) : SQLITE_OK;
  sqlite3_free(w->Buffer);
  w->Buffer = nullptr;
  return flushed != SQLITE_OK ? flushed : closed;
}

int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  TWalFile* w = Wal(file);
  if (Overlaps(w, offset, amount))
    if (const int rc = Flush(w); rc != SQLITE_OK) return rc;
  return w->Real->pMethods->xRead(w->Real, data, amount, offset);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  TWalFile* w = Wal(file);
  if (!w->Buffer) w->Buffer = static_cast<unsigned char*>(sqlite3_malloc(BufferCapacity));
  const sqlite3_int64 end = w->BufferStart + w->BufferLength;
  int rc = SQLITE_OK;
  if (w->BufferLength > 0 && offset >= w->BufferStart && offset + amount <= end) {
    // A frame of the commit being gathered, written again.
    std::memcpy(w->Buffer + (offset - w->BufferStart), data, amount);
    return SQLITE_OK;
  }
  if (w->Buffer && offset == w->NextOffset && w->BufferLength + amount <= BufferCapacity) {
    // The log grows: gathered.
    if (w->BufferLength == 0) w->BufferStart = offset;
    std::memcpy(w->Buffer + w->BufferLength, data, amount);
    w->BufferLength += amount;
  } else {
    // Anything else (the log's header when it starts again, checksums
    // rewritten after the commit frame, a full buffer) goes out at once,
    // after what was gathered.
    rc = Flush(w);
    if (rc == SQLITE_OK) rc = w->Real->pMethods->xWrite(w->Real, data, amount, offset);
  }
  w->NextOffset = offset + amount;
  if (rc != SQLITE_OK) return rc;
  // The commit is complete with its frame's page (header and page written
  // separately, or together as one frame).
  bool commitDone = false;
  if (amount == FrameHeaderSize) {
    w->CommitFrameOpen = CommitHeader(data);
  } else {
    commitDone = w->CommitFrameOpen || (amount > FrameHeaderSize && PageSize(amount - FrameHeaderSize) &&
                                        CommitHeader(data));
    w->CommitFrameOpen = false;
  }
  return commitDone ? Flush(w) : SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (const int rc = Flush(Wal(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xTruncate(Real(file), size);
}

int Sync(sqlite3_file* file, int flags) {
  if (const int rc = Flush(Wal(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xSync(Real(file), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  if (const int rc = Flush(Wal(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xFileSize(Real(file), size);
}

int Lock(sqlite3_file* file, int level) { return Real(file)->pMethods->xLock(Real(file), level); }
int Unlock(sqlite3_file* file, int level) { return Real(file)->pMethods->xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
  if (const int rc = Flush(Wal(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}

int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return Real(file)->pMethods->xDeviceCharacteristics(Real(file)); }

int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag); }

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  if (const int rc = Flush(Wal(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

sqlite3_io_methods WalMethods(int version) {
  sqlite3_io_methods m{};
  m.iVersion = version;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  if (version >= 2) {
    m.xShmMap = ShmMap;
    m.xShmLock = ShmLock;
    m.xShmBarrier = ShmBarrier;
    m.xShmUnmap = ShmUnmap;
  }
  if (version >= 3) {
    m.xFetch = Fetch;
    m.xUnfetch = Unfetch;
  }
  return m;
}

const sqlite3_io_methods WalMethods1 = WalMethods(1), WalMethods2 = WalMethods(2), WalMethods3 = WalMethods(3);

constexpr int RealOffset = (sizeof(TWalFile) + 15) & ~15;

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* real = RealVfs(vfs);
  // Every file but the log is the platform's own, unchanged.
  if (!(flags & SQLITE_OPEN_WAL)) return real->xOpen(real, name, file, flags, outFlags);
  TWalFile* w = Wal(file);
  std::memset(w, 0, sizeof(TWalFile));
  w->Real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealOffset);
  std::memset(w->Real, 0, real->szOsFile);
  const int rc = real->xOpen(real, name, w->Real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (w->Real->pMethods) w->Real->pMethods->xClose(w->Real);
    w->Base.pMethods = nullptr;
    return rc;
  }
  const int version = w->Real->pMethods->iVersion;
  w->Base.pMethods = version >= 3 ? &WalMethods3 : version == 2 ? &WalMethods2 : &WalMethods1;
  return SQLITE_OK;
}

// The rest of the file system is the platform's.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return RealVfs(vfs)->xDelete(RealVfs(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return RealVfs(vfs)->xDlOpen(RealVfs(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { RealVfs(vfs)->xDlError(RealVfs(vfs), size, out); }
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return RealVfs(vfs)->xDlSym(RealVfs(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { RealVfs(vfs)->xDlClose(RealVfs(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return RealVfs(vfs)->xRandomness(RealVfs(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int microseconds) { return RealVfs(vfs)->xSleep(RealVfs(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return RealVfs(vfs)->xGetLastError ? RealVfs(vfs)->xGetLastError(RealVfs(vfs), size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return RealVfs(vfs)->xCurrentTimeInt64(RealVfs(vfs), out);
}

char VfsName[48];
sqlite3_vfs Vfs;
bool Registered = false;
std::mutex Registering;

// A library loaded into a host can be unloaded while the host goes on:
// the file system it registered goes with it.
struct TUnregister {
  ~TUnregister() {
    std::lock_guard<std::mutex> lock(Registering);
    if (Registered) sqlite3_vfs_unregister(&Vfs);
    Registered = false;
  }
} Unregister;

}  // namespace

// The library and a program that loads it each carry this code; each
// registers a file system of its own (named after where it lies), so that
// neither uses the other's after it was unloaded.
const char* CompanyVfsName() {
  std::lock_guard<std::mutex> lock(Registering);
  if (Registered) return VfsName;
  std::snprintf(VfsName, sizeof VfsName, "payrun-wal-%p", static_cast<void*>(&Vfs));
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  if (!real) return nullptr;
  Vfs = sqlite3_vfs{};
  Vfs.iVersion = real->iVersion >= 2 ? 2 : 1;
  Vfs.szOsFile = RealOffset + real->szOsFile;
  Vfs.mxPathname = real->mxPathname;
  Vfs.zName = VfsName;
  Vfs.pAppData = real;
  Vfs.xOpen = Open;
  Vfs.xDelete = Delete;
  Vfs.xAccess = Access;
  Vfs.xFullPathname = FullPathname;
  Vfs.xDlOpen = DlOpen;
  Vfs.xDlError = DlError;
  Vfs.xDlSym = DlSym;
  Vfs.xDlClose = DlClose;
  Vfs.xRandomness = Randomness;
  Vfs.xSleep = Sleep;
  Vfs.xCurrentTime = CurrentTime;
  Vfs.xGetLastError = GetLastError;
  if (Vfs.iVersion >= 2) Vfs.xCurrentTimeInt64 = real->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
  if (sqlite3_vfs_register(&Vfs, 0) != SQLITE_OK) return nullptr;
  Registered = true;
  return VfsName;
}

}  // namespace payrun::platform::db
