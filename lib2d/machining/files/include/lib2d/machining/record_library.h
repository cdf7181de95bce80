#pragma once
// A record library: one file holding any number of named records, each a
// block of bytes of any length. The cutter databases keep their tools in
// such files. Every operation opens the file, works and closes it again.
//
// Layout (little-endian): directory offset (32-bit), entry count (16-bit),
// 0 (16-bit); the data blocks from offset 8, each a 32-bit length and its
// bytes, in the order they were added; then the directory, 32 bytes per
// entry: number (16-bit), deleted flag (16-bit), data block offset, length,
// name (20 bytes, zero-terminated, at most 19 characters).
//
// Names longer than 19 characters are cut to 19 by every operation, so a
// long name finds the record it was stored under.
// Operations that rewrite the whole file (removing, packing, rebuilding)
// write a new file beside the library and rename it over the library only
// when it is complete: a failure leaves the library as it was.
#include <cstdint>
#include <vector>
#include "lib2d/export.h"

namespace zor2d {

// Results.
inline constexpr int kLibDone = 1;
inline constexpr int kLibOpenError = 2;    // a file cannot be created, opened, read or written
inline constexpr int kLibCloseError = 3;   // the new library cannot be closed
inline constexpr int kLibSeekError = 4;    // a position cannot be set; the file is damaged or cut short
inline constexpr int kLibNoMemory = 5;     // out of memory (or the directory is full)
inline constexpr int kLibNotFound = 6;     // no live record of that name or number; stream not open
inline constexpr int kLibNameTaken = 7;    // a live record of that name exists already
inline constexpr int kLibStreamEnd = 8;    // end of the record, or a position beyond it

inline constexpr int kLibHeaderSize = 8;
inline constexpr int kLibEntrySize = 32;
inline constexpr int kLibNameSize = 20;
inline constexpr std::uint32_t kLibStreamWindow = 10240;

struct LibraryEntry {
  std::uint16_t number = 0;
  std::uint16_t deleted = 0;
  std::uint32_t offset = 0;  // of the data block's length word
  std::uint32_t length = 0;
  char name[kLibNameSize] = {};
};

int CreateLibrary(const char* path);
int FindLibraryRecord(const char* path, const char* name, int* number);
// length -1 takes the whole source file.
int StoreLibraryRecord(const char* path, const char* source_file, long length, const char* name);
int StoreLibraryRecordFromMemory(const char* path, const void* data, std::uint32_t length, const char* name);
int DeleteLibraryRecord(const char* path, const char* name);
ZOR2D_API int ReadLibraryRecordToFile(const char* path, const char* destination_file, const char* name);
// buffer must hold the record's length (GetLibraryRecordLength).
ZOR2D_API int ReadLibraryRecordToMemory(const char* path, void* buffer, const char* name);
ZOR2D_API int GetLibraryRecordLength(const char* path, std::uint32_t* length, const char* name);
ZOR2D_API int GetLibraryRecordName(const char* path, int number, char name[kLibNameSize]);
// The live directory entries in directory order.
ZOR2D_API int ListLibraryRecords(const char* path, std::vector<LibraryEntry>* entries);
// 1 when no live record has the name, 7 when one has.
int CheckLibraryRecordName(const char* path, const char* name);
int RenameLibraryRecord(const char* path, const char* old_name, const char* new_name);
int RemoveLibraryRecord(const char* path, const char* name);
ZOR2D_API int PackLibrary(const char* path);
ZOR2D_API int RebuildLibrary(const char* path);

// Read streams on a record, through a window of 10240 bytes. A stream keeps
// no file open. Streams are named by handles that are never reused; 0 is
// no stream. Every operation given a handle that is not open returns 6.
using LibraryStream = std::uint32_t;
ZOR2D_API int OpenLibraryStream(const char* path, const char* name, LibraryStream* stream);
ZOR2D_API int CloseLibraryStream(LibraryStream stream);
ZOR2D_API int GetLibraryStreamPosition(LibraryStream stream, std::uint32_t* position);
int GetLibraryStreamWindowBase(LibraryStream stream, std::uint32_t* base);
int SeekLibraryStream(LibraryStream stream, std::uint32_t position);
// Reads up to count bytes; *read (when given) receives the number read.
int ReadLibraryStream(LibraryStream stream, std::uint32_t count, void* destination, std::uint32_t* read = nullptr);
// Reads one text line (without its line end) into buffer of size bytes;
// a longer line is split. Returns the result of the last byte read (8 at the
// end of the record).
ZOR2D_API int ReadLibraryStreamLine(LibraryStream stream, char* buffer, std::uint32_t size);
// Forgets every open stream; result 1.
ZOR2D_API int ResetLibraryStreams();

}  // namespace zor2d
