// Failure points of our own, for the calls of the platform layer that a failure-injection preload
// cannot reach (copy_file_range, renameat2, link, mkdir, chmod, fchmod, flock, the record locks and
// status flags of fcntl, fstat, stat, lstat, realpath, syncfs, statvfs: glibc makes them without
// passing through a symbol that can be wrapped from outside). They are the one way the program's
// code is made to fail in tests.
//
// Beside them, a few steps of our own that a test fails in its own process where failing the C
// call under them would reach too far or too little: a read of a recorder file, a mapping of the
// bulk arena, a part of a trend graph, a step of a database statement, a write of a database file.
//
// Each point has a name under "vt/<library>/" (the list below is every point of the program). In
// the test builds (VT_FAULTS, with libfiu) a test arms a point and FaultFires() says whether this
// call fails; the call site then returns its failure with errno set to the error the test chose.
// In the release build the points are compiled out: FaultFires() is always false and libfiu is not
// needed.
#pragma once

namespace vt {

// The names of our own failure points.
namespace fault_point {
inline constexpr const char* kCopyFileRange = "vt/base/copy_file_range";
inline constexpr const char* kRenameAt2 = "vt/base/renameat2";
inline constexpr const char* kLink = "vt/base/link";
inline constexpr const char* kMkdir = "vt/base/mkdir";
inline constexpr const char* kChmod = "vt/base/chmod";
inline constexpr const char* kFchmod = "vt/base/fchmod";
inline constexpr const char* kFlock = "vt/base/flock";
// A record lock of fcntl taken or asked about (F_OFD_SETLK, F_OFD_SETLKW, F_OFD_GETLK).
inline constexpr const char* kRecordLock = "vt/base/fcntl-lock";
// The file status flags of a descriptor set (fcntl's F_SETFL: an open made without blocking
// that blocks again).
inline constexpr const char* kStatusFlags = "vt/base/fcntl-setfl";
inline constexpr const char* kFstat = "vt/base/fstat";
inline constexpr const char* kStat = "vt/base/stat";
inline constexpr const char* kLstat = "vt/base/lstat";
inline constexpr const char* kRealpath = "vt/base/realpath";
inline constexpr const char* kSyncfs = "vt/base/syncfs";
inline constexpr const char* kStatvfs = "vt/base/statvfs";
// The steps of an output's temporary (OwnedTemporaryFile.h), for tests that fail one of them in
// their own process: its making, a piece the whole copy writes, the removal of an abandoned one.
inline constexpr const char* kTemporaryCreate = "vt/base/temporary/create";
inline constexpr const char* kTemporaryWrite = "vt/base/temporary/write";
inline constexpr const char* kTemporaryRemove = "vt/base/temporary/remove";
// A read of a recorder file (ReadOnlyFile.h): the pread fails with the chosen error. The readers'
// reads alone, counted apart from the database's and the outputs' reads under the same call.
inline constexpr const char* kRecorderRead = "vt/base/recorder-file/pread";
// A mapping of the bulk arena (BulkArena.h): no memory can be mapped.
inline constexpr const char* kBulkMapping = "vt/base/bulk-arena/mmap";
// A mapping of a workbook's work file for reading (sheetwright/WorkFile.h): refused, so that its
// readers take their other road.
inline constexpr const char* kWorkFileMapping = "vt/sheetwright/work-file-mmap";
// A part of a trend graph being built (trend/CGNgGraph.h): its memory runs out.
inline constexpr const char* kGraphPart = "vt/trend/graph-part";
// A step of a database statement (store/CRDBSQLiteStatement.h): it fails as an I/O error would.
inline constexpr const char* kStatementStep = "vt/store/statement-step";
// A write of a database file (store/DataFileVfs.h): ENOSPC is a full disk, any other error an I/O
// error of the write.
inline constexpr const char* kDatabaseWrite = "vt/store/database-write";
// The settings file's lock (platform/gui/qt/Profile.cpp) cannot be taken: the lock file Qt makes
// and judges with calls of its own, some of which the preload cannot reach.
inline constexpr const char* kProfileLock = "vt/gui/profile-lock";
}  // namespace fault_point

// True when the armed failure injection makes this call of the point fail; errno is then the
// chosen error (EIO when none was chosen). Always false where failure injection is compiled out.
// A build without asserts (NDEBUG: the release program) has no points at all.
#ifndef NDEBUG
bool FaultFires(const char* point);
#else
constexpr bool FaultFires(const char*) { return false; }
#endif

}  // namespace vt
