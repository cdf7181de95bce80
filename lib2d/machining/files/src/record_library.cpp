/*
 * Keeps named binary records in one library file: a header with the directory's offset and entry
 * count, then data blocks each led by a 32-bit length, then the directory. An operation on a
 * record reads the whole directory into a Directory and works on its entries; those that change
 * the library write the directory out again or build the file anew. Deleting only marks an entry,
 * and its block stays until the library is packed or rebuilt. Read streams keep no file open:
 * their state lies in the session's table, and each window is fetched by opening the path again.
 */
#include "lib2d/machining/record_library.h"
#include "lib2d/context2d.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "byte_order.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace zor2d {
namespace {

using detail::ByteReader;
using detail::ByteWriter;

// The name as stored: at most 19 characters.
std::string StoredName(const char* name) { return name ? std::string(name, strnlen(name, kLibNameSize - 1)) : ""; }

// Both names end in a zero within kLibNameSize bytes, since ParseEntry and SetName leave one in
// the entry. Upper and lower case count as different.
bool SameName(const LibraryEntry& e, const std::string& name) {
  return std::strncmp(e.name, name.c_str(), kLibNameSize) == 0;
}

// The name must come from StoredName: its 19 characters at most leave the last byte zero. Clearing
// the whole field first keeps the tail of a longer old name out of the directory.
void SetName(LibraryEntry& e, const std::string& name) {
  std::memset(e.name, 0, sizeof e.name);
  std::memcpy(e.name, name.data(), name.size());
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A null path gives an empty File, which the callers report as kLibOpenError just like a failed
// open.
File OpenFile(const char* path, const char* mode) { return File(path ? std::fopen(path, mode) : nullptr); }

bool Seek(std::FILE* f, long long pos) { return pos >= 0 && std::fseek(f, static_cast<long>(pos), SEEK_SET) == 0; }

// Leaves the file position at the end, so a read afterwards has to seek first, as ReadAt does.
long long FileSize(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  return std::ftell(f);
}

bool WriteBytes(std::FILE* f, const std::string& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Reads exactly n bytes at pos, within the file's size.
bool ReadAt(std::FILE* f, long long size, long long pos, long long n, std::string* out) {
  // Testing the range first keeps a damaged offset or length from sizing the buffer: in a file of
  // 100 bytes, pos 90 with n 20 is refused before the resize.
  if (pos < 0 || n < 0 || pos + n > size || !Seek(f, pos)) return false;
  try {
    out->resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return n == 0 || std::fread(out->data(), 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

// The header and directory as read, with file_size as the bound for later checks of offsets and
// lengths. FindLive and LookUp give pointers into entries, so an insert or erase there makes them
// invalid.
struct Directory {
  std::uint32_t offset = kLibHeaderSize;
  std::vector<LibraryEntry> entries;
  long long file_size = 0;
};

std::string HeaderBytes(std::uint32_t dir_offset, std::size_t count) {
  ByteWriter w;
  w.u32(dir_offset);
  w.u16(static_cast<std::uint16_t>(count));
  w.u16(0);
  return w.bytes();
}

// Number, deleted mark, offset, length, name: ParseEntry reads the same order, so the two have to
// change together.
std::string DirectoryBytes(const std::vector<LibraryEntry>& entries) {
  ByteWriter w;
  for (const LibraryEntry& e : entries) {
    w.u16(e.number);
    w.u16(e.deleted);
    w.u32(e.offset);
    w.u32(e.length);
    w.text(e.name, kLibNameSize, '\0', true);
  }
  return w.bytes();
}

LibraryEntry ParseEntry(const char* bytes) {
  ByteReader r(bytes, kLibEntrySize);
  LibraryEntry e;
  e.number = r.u16();
  e.deleted = r.u16();
  e.offset = r.u32();
  e.length = r.u32();
  r.raw(e.name, kLibNameSize);
  // A damaged name field may hold no zero; this ends it at 19 characters so that the string calls
  // stay inside the array.
  e.name[kLibNameSize - 1] = '\0';
  return e;
}

// Reads the header and the directory of an open library.
int ReadDirectory(std::FILE* f, Directory* dir) {
  dir->file_size = FileSize(f);
  std::string head;
  if (dir->file_size < 0 || !ReadAt(f, dir->file_size, 0, kLibHeaderSize, &head)) return kLibSeekError;
  ByteReader r(head.data(), head.size());
  dir->offset = r.u32();
  std::uint16_t count = r.u16();
  std::string bytes;
  // An offset inside the header cannot be a directory, and ReadAt refuses one whose entries would
  // run past the end of the file.
  if (dir->offset < kLibHeaderSize ||
      !ReadAt(f, dir->file_size, dir->offset, static_cast<long long>(count) * kLibEntrySize, &bytes))
    return kLibSeekError;
  try {
    dir->entries.clear();
    dir->entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) dir->entries.push_back(ParseEntry(bytes.data() + i * kLibEntrySize));
  } catch (const std::bad_alloc&) {
    return kLibNoMemory;
  }
  return kLibDone;
}

int OpenDirectory(const char* path, const char* mode, File* file, Directory* dir) {
  *file = OpenFile(path, mode);
  if (!*file) return kLibOpenError;
  int r = ReadDirectory(file->get(), dir);
  // On failure the caller gets a closed file, so a set File means that dir has been filled.
  if (r != kLibDone) file->reset();
  return r;
}

// Deleted entries are passed over, so the name of a deleted record can be given to a new one.
LibraryEntry* FindLive(Directory& dir, const std::string& name) {
  for (LibraryEntry& e : dir.entries)
    if (!e.deleted && SameName(e, name)) return &e;
  return nullptr;
}

// StoreBytes numbers records from 1, so zero and negative numbers find nothing.
LibraryEntry* FindLiveNumber(Directory& dir, int number) {
  if (number <= 0) return nullptr;
  for (LibraryEntry& e : dir.entries)
    if (!e.deleted && e.number == number) return &e;
  return nullptr;
}

// The data of an entry, checked against the file.
int ReadEntryData(std::FILE* f, const Directory& dir, const LibraryEntry& e, std::string* data) {
  // The entry's offset points at the block's 4-byte length, and the data begins behind it. The
  // length used is the directory's, not the one in the block.
  return ReadAt(f, dir.file_size, static_cast<long long>(e.offset) + 4, e.length, data) ? kLibDone : kLibSeekError;
}

// Only for changes within entries: the header is not written, so the number of entries must still
// be the one that was read.
int WriteDirectoryInPlace(std::FILE* f, const Directory& dir) {
  if (!Seek(f, dir.offset)) return kLibSeekError;
  if (!WriteBytes(f, DirectoryBytes(dir.entries)) || std::fflush(f) != 0) return kLibOpenError;
  return kLibDone;
}

// Looks the name up and reads the directory for an operation on that record.
int LookUp(const char* path, const char* mode, const char* name, File* file, Directory* dir, LibraryEntry** entry) {
  int r = OpenDirectory(path, mode, file, dir);
  if (r != kLibDone) return r;
  *entry = FindLive(*dir, StoredName(name));
  if (!*entry) {
    file->reset();
    return kLibNotFound;
  }
  return kLibDone;
}

// Buffered bytes may fail to reach the file only at the close, so its result counts. release()
// takes the handle away first, so the deleter does not close it a second time.
int CloseChecked(File& f) {
  std::FILE* raw = f.release();
  return raw && std::fclose(raw) == 0 ? kLibDone : kLibOpenError;
}

// The private work file a library is rebuilt in: a new temporary of its
// own, so that two rebuilds never share it.
std::string WorkFileFor() { return plat::make_temp_file("lib").string(); }

// Puts the finished work file's contents in the library's place through the
// one file replacement, or drops the work file.
int Commit(const std::string& work, const char* path, int result) {
  std::error_code ec;
  // A rebuild that ends in kLibSeekError still leaves the records before the damage in the work
  // file, so that is put in place too and the code is passed on. After other failures the library
  // is not touched.
  if (result == kLibDone || result == kLibSeekError) {
    File in = OpenFile(work.c_str(), "rb");
    const bool copied = in && plat::replace_file(path, [&in](std::FILE* out) {
                          char buffer[8192];
                          size_t got;
                          while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
                            if (std::fwrite(buffer, 1, got, out) != got) return false;
                          // fread gives 0 both at the end and on an error; ferror tells them
                          // apart, so a copy cut short does not count as done.
                          return !std::ferror(in.get());
                        });
    if (!copied) result = kLibOpenError;
  }
  std::filesystem::remove(work, ec);
  return result;
}

// Writes a library holding the given entries' data, read from the old file,
// into the work file and puts it in the library's place.
int RewriteLibrary(const char* path, std::FILE* old, const Directory& dir, std::vector<LibraryEntry> entries) {
  int r = kLibDone;
  // p follows where each block will lie: behind the 8-byte header, records of 10 and 5 bytes get
  // offsets 8 and 22, and the directory starts at 31.
  long long p = kLibHeaderSize;
  std::string body;
  for (LibraryEntry& e : entries) {
    std::string data;
    // One unreadable block ends the rewrite before replace_file is reached, so the library on disk
    // stays as it was.
    if (ReadEntryData(old, dir, e, &data) != kLibDone) {
      r = kLibSeekError;
      break;
    }
    ByteWriter w;
    w.u32(e.length);
    body += w.bytes();
    body += data;
    e.offset = static_cast<std::uint32_t>(p);
    p += 4LL + e.length;
  }
  // Offsets are stored in 32 bits. An offset cut by the cast in the loop also drives p past this
  // limit, so it never reaches the file.
  if (r == kLibDone && p > UINT32_MAX) r = kLibSeekError;
  if (r != kLibDone) return r;
  const bool written = plat::replace_file(path, [&](std::FILE* out) {
    return WriteBytes(out, HeaderBytes(static_cast<std::uint32_t>(p), entries.size())) && WriteBytes(out, body) &&
           WriteBytes(out, DirectoryBytes(entries));
  });
  return written ? kLibDone : kLibOpenError;
}

// Adds a record: its data block where the directory was, then the
// directory behind it, then the header. A failed write puts the old
// directory back, so the library reads as before.
int StoreBytes(const char* path, const std::string& data, const char* name) {
  File f;
  Directory dir;
  if (int r = OpenDirectory(path, "r+b", &f, &dir); r != kLibDone) return r;
  std::string stored = StoredName(name);
  if (FindLive(dir, stored)) return kLibNameTaken;
  // The header holds the count in 16 bits, so 65535 entries are the limit, deleted ones included.
  if (dir.entries.size() >= 0xFFFF) return kLibNoMemory;
  long long new_dir = static_cast<long long>(dir.offset) + 4 + static_cast<long long>(data.size());
  // The end of the enlarged directory, not just its start, has to fit in 32 bits.
  if (new_dir + static_cast<long long>(dir.entries.size() + 1) * kLibEntrySize > UINT32_MAX) return kLibSeekError;

  // With entries in number order, finds the lowest number no live record holds and the place that
  // keeps the order. For live 1, deleted 2, live 3: entry 1 raises n to 2, the deleted 2 is
  // stepped over without raising it, and 3 stops the loop, so the new record becomes number 2 at
  // index 2.
  int n = 1;
  std::size_t at = 0;
  while (at < dir.entries.size() && dir.entries[at].number == n) {
    if (!dir.entries[at].deleted) ++n;
    ++at;
  }
  // Taken before the insert: the new block overwrites the directory on disk, and this copy is what
  // the failure path writes back.
  const std::string old_directory = DirectoryBytes(dir.entries);
  const std::uint32_t old_offset = dir.offset;
  LibraryEntry e;
  e.number = static_cast<std::uint16_t>(n);
  e.offset = old_offset;
  e.length = static_cast<std::uint32_t>(data.size());
  SetName(e, stored);
  dir.entries.insert(dir.entries.begin() + static_cast<std::ptrdiff_t>(at), e);

  ByteWriter block;
  block.u32(e.length);
  // The header goes last, behind a flush, so it names the new directory only once that has been
  // written out.
  bool ok = Seek(f.get(), old_offset) && WriteBytes(f.get(), block.bytes()) && WriteBytes(f.get(), data) &&
            WriteBytes(f.get(), DirectoryBytes(dir.entries)) && std::fflush(f.get()) == 0 && Seek(f.get(), 0) &&
            WriteBytes(f.get(), HeaderBytes(static_cast<std::uint32_t>(new_dir), dir.entries.size())) &&
            std::fflush(f.get()) == 0;
  if (!ok) {
    // Clears the stream's error mark before the old directory goes back to old_offset. The
    // truncation then cuts off what the failed write left behind it; its own result is ignored, as
    // the directory is already back by then.
    std::clearerr(f.get());
    if (Seek(f.get(), old_offset) && WriteBytes(f.get(), old_directory) && std::fflush(f.get()) == 0)
      (void)!ftruncate(fileno(f.get()), static_cast<off_t>(old_offset + old_directory.size()));
    return kLibOpenError;
  }
  return CloseChecked(f);
}

}  // namespace

int CreateLibrary(const char* path) {
  if (!path) return kLibOpenError;
  plat::FileReplacement f{std::filesystem::path(path)};
  if (!f.is_open()) return kLibOpenError;
  // An empty library is the header alone: the directory starts right behind it with 0 entries,
  // which ReadDirectory accepts as a read of 0 bytes.
  if (!WriteBytes(f.file(), HeaderBytes(kLibHeaderSize, 0))) return kLibOpenError;
  return f.commit() ? kLibDone : kLibCloseError;
}

int FindLibraryRecord(const char* path, const char* name, int* number) {
  File f;
  Directory dir;
  LibraryEntry* e = nullptr;
  if (int r = LookUp(path, "rb", name, &f, &dir, &e); r != kLibDone) return r;
  // number may be null when only the record's presence is asked for.
  if (number) *number = e->number;
  return kLibDone;
}

int StoreLibraryRecordFromMemory(const char* path, const void* data, std::uint32_t length, const char* name) {
  std::string bytes;
  try {
    bytes.assign(static_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return kLibNoMemory;
  }
  return StoreBytes(path, bytes, name);
}

int StoreLibraryRecord(const char* path, const char* source_file, long length, const char* name) {
  {
    // The name is checked before the source is read.
    File f;
    // This handle closes with the block, before StoreBytes opens the library again for writing and
    // repeats the check.
    Directory dir;
    if (int r = OpenDirectory(path, "rb", &f, &dir); r != kLibDone) return r;
    if (FindLive(dir, StoredName(name))) return kLibNameTaken;
  }
  File src = OpenFile(source_file, "rb");
  if (!src) return kLibOpenError;
  long long size = FileSize(src.get());
  // A negative length asks for the whole source. If the size could not be found, length becomes -1
  // here and the size test below returns kLibOpenError.
  if (length < 0) length = static_cast<long>(size);
  std::string data;
  // A source shorter than the length asked for would leave a short block.
  if (size < 0 || !ReadAt(src.get(), size, 0, length, &data)) return kLibOpenError;
  if (data.size() > UINT32_MAX) return kLibSeekError;
  return StoreBytes(path, data, name);
}

int DeleteLibraryRecord(const char* path, const char* name) {
  File f;
  Directory dir;
  LibraryEntry* e = nullptr;
  if (int r = LookUp(path, "r+b", name, &f, &dir, &e); r != kLibDone) return r;
  // e points into dir.entries, so the mark goes out with the directory. The block's bytes stay in
  // the file until PackLibrary or a rebuild drops them.
  e->deleted = 1;
  if (int r = WriteDirectoryInPlace(f.get(), dir); r != kLibDone) return r;
  return CloseChecked(f);
}

namespace {

// The bytes of the live record of that name.
int ReadNamedRecord(const char* path, const char* name, std::string* data) {
  File f;
  Directory dir;
  LibraryEntry* e = nullptr;
  if (int r = LookUp(path, "rb", name, &f, &dir, &e); r != kLibDone) return r;
  return ReadEntryData(f.get(), dir, *e, data);
}

}  // namespace

int ReadLibraryRecordToFile(const char* path, const char* destination_file, const char* name) {
  std::string data;
  // The record is read before the destination is touched, so an unknown name or a damaged entry
  // leaves an existing file alone.
  if (int r = ReadNamedRecord(path, name, &data); r != kLibDone) return r;
  if (!destination_file) return kLibOpenError;
  plat::FileReplacement out{std::filesystem::path(destination_file)};
  if (!out.is_open() || !WriteBytes(out.file(), data)) return kLibOpenError;
  return out.commit() ? kLibDone : kLibOpenError;
}

// The buffer must hold the whole record, since its size is not passed; GetLibraryRecordLength
// gives the bytes needed. An empty record leaves the buffer untouched.
int ReadLibraryRecordToMemory(const char* path, void* buffer, const char* name) {
  std::string data;
  if (int r = ReadNamedRecord(path, name, &data); r != kLibDone) return r;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return kLibDone;
}

int GetLibraryRecordLength(const char* path, std::uint32_t* length, const char* name) {
  File f;
  Directory dir;
  LibraryEntry* e = nullptr;
  if (int r = LookUp(path, "rb", name, &f, &dir, &e); r != kLibDone) return r;
  // Callers allocate the length they are given: a damaged entry must not
  // ask for more than the file holds.
  if (static_cast<long long>(e->offset) + 4 + e->length > dir.file_size) return kLibSeekError;
  *length = e->length;
  return kLibDone;
}

int GetLibraryRecordName(const char* path, int number, char name[kLibNameSize]) {
  File f;
  Directory dir;
  if (int r = OpenDirectory(path, "rb", &f, &dir); r != kLibDone) return r;
  LibraryEntry* e = FindLiveNumber(dir, number);
  if (!e) return kLibNotFound;
  // Copies the whole field with its ending zero, so name needs room for kLibNameSize bytes however
  // short the text is.
  std::memcpy(name, e->name, kLibNameSize);
  return kLibDone;
}

int ListLibraryRecords(const char* path, std::vector<LibraryEntry>* entries) {
  // Cleared first, so a failed open leaves an empty list and not the caller's old one.
  entries->clear();
  File f;
  Directory dir;
  if (int r = OpenDirectory(path, "rb", &f, &dir); r != kLibDone) return r;
  for (const LibraryEntry& e : dir.entries)
    if (!e.deleted) entries->push_back(e);
  return kLibDone;
}

int CheckLibraryRecordName(const char* path, const char* name) {
  File f;
  Directory dir;
  // Opened for update though nothing is written, so a library that cannot be written gives
  // kLibOpenError here already and not only at the store.
  if (int r = OpenDirectory(path, "r+b", &f, &dir); r != kLibDone) return r;
  return FindLive(dir, StoredName(name)) ? kLibNameTaken : kLibDone;
}

int RenameLibraryRecord(const char* path, const char* old_name, const char* new_name) {
  File f;
  Directory dir;
  LibraryEntry* e = nullptr;
  if (int r = LookUp(path, "r+b", old_name, &f, &dir, &e); r != kLibDone) return r;
  std::string stored = StoredName(new_name);
  // The entry being renamed is still live here, so a new name that equals its own in the first 19
  // characters gives kLibNameTaken too.
  if (FindLive(dir, stored)) return kLibNameTaken;
  SetName(*e, stored);
  if (int r = WriteDirectoryInPlace(f.get(), dir); r != kLibDone) return r;
  return CloseChecked(f);
}

int RemoveLibraryRecord(const char* path, const char* name) {
  File f;
  Directory dir;
  LibraryEntry* e = nullptr;
  if (int r = LookUp(path, "rb", name, &f, &dir, &e); r != kLibDone) return r;
  // Entries are compared by address, not by name, since a deleted entry may carry the same name.
  // Other deleted entries are kept with their blocks.
  std::vector<LibraryEntry> keep;
  for (const LibraryEntry& x : dir.entries)
    if (&x != e) keep.push_back(x);
  return RewriteLibrary(path, f.get(), dir, std::move(keep));
}

int PackLibrary(const char* path) {
  File f;
  Directory dir;
  if (int r = OpenDirectory(path, "rb", &f, &dir); r != kLibDone) return r;
  std::vector<LibraryEntry> keep;
  for (const LibraryEntry& x : dir.entries)
    if (!x.deleted) keep.push_back(x);
  // Without a deleted entry there is no space to win back, so the file is not rewritten.
  if (keep.size() == dir.entries.size()) return kLibDone;
  return RewriteLibrary(path, f.get(), dir, std::move(keep));
}

namespace {

// Stores a block found without a usable entry under the name k, k + 1, ...
int StoreNumbered(const std::string& work, const std::string& data, int k) {
  for (;; ++k) {
    int r = StoreBytes(work.c_str(), data, std::to_string(k).c_str());
    if (r != kLibNameTaken) return r;
  }
}

// Rebuilds the library from its data blocks into the work file; the result
// of the rebuild (1, or 4 when a block is cut short: the records before it
// are kept).
int RebuildInto(std::FILE* old, const std::string& work) {
  long long size = FileSize(old);
  std::string head;
  // A file too short for a header has no blocks to save, and the empty work library stands as the
  // result.
  if (size < 0 || !ReadAt(old, size, 0, kLibHeaderSize, &head)) return kLibDone;
  ByteReader hr(head.data(), head.size());
  std::uint32_t dir_offset = hr.u32();
  std::uint16_t count = hr.u16();

  // Reads the block at pos and sets next to the position behind it. With allow_short, a length
  // beyond the end of the file is cut to what is left: 50 claimed with 20 left gives 20 bytes.
  // Without it such a block is refused.
  auto read_block = [&](long long pos, std::string* data, long long* next, bool allow_short) {
    std::string len;
    if (!ReadAt(old, size, pos, 4, &len)) return false;
    std::uint32_t n = ByteReader(len.data(), 4).u32();
    long long avail = size - (pos + 4);
    if (static_cast<long long>(n) > avail) {
      if (!allow_short || avail <= 0) return false;
      n = static_cast<std::uint32_t>(avail);
    }
    if (!ReadAt(old, size, pos + 4, n, data)) return false;
    *next = pos + 4 + n;
    return true;
  };

  // With a directory offset inside the file, names can be recovered. The entries are counted from
  // the bytes behind that offset, while the header's count says how many blocks to walk; deleted
  // entries count as well, since their blocks are still in the row.
  if (dir_offset >= kLibHeaderSize && static_cast<long long>(dir_offset) < size) {
    std::vector<LibraryEntry> entries;
    std::string bytes;
    long long n_entries = (size - dir_offset) / kLibEntrySize;
    if (!ReadAt(old, size, dir_offset, n_entries * kLibEntrySize, &bytes)) return kLibSeekError;
    for (long long i = 0; i < n_entries; ++i) entries.push_back(ParseEntry(bytes.data() + i * kLibEntrySize));
    long long pos = kLibHeaderSize;
    for (int k = 1; k <= count; ++k) {
      std::string data;
      long long next = 0;
      if (!read_block(pos, &data, &next, false)) return kLibSeekError;
      const LibraryEntry* owner = nullptr;
      for (const LibraryEntry& e : entries)
        if (e.offset == pos) {
          owner = &e;
          break;
        }
      // A block whose entry is marked deleted takes neither branch and is dropped, so a rebuild
      // also packs the library.
      int r = kLibDone;
      if (!owner) {
        r = StoreNumbered(work, data, k);
      } else if (!owner->deleted) {
        r = StoreBytes(work.c_str(), data, owner->name);
        if (r == kLibNameTaken) r = StoreNumbered(work, data, k);
      }
      if (r != kLibDone) return r;
      pos = next;
    }
    return kLibDone;
  }
  // Without a usable directory offset there are no names: blocks are taken in a row from behind
  // the header, stored under numbers, until one cannot be read.
  long long pos = kLibHeaderSize;
  for (int k = 1;; ++k) {
    std::string data;
    long long next = 0;
    if (!read_block(pos, &data, &next, true)) break;
    if (int r = StoreNumbered(work, data, k); r != kLibDone) return r;
    pos = next;
  }
  return kLibDone;
}

}  // namespace

int RebuildLibrary(const char* path) {
  File old = OpenFile(path, "rb");
  if (!old) return kLibOpenError;
  std::string work = WorkFileFor();
  if (work.empty()) return kLibOpenError;
  if (int r = CreateLibrary(work.c_str()); r != kLibDone) {
    std::error_code ec;
    std::filesystem::remove(work, ec);
    return r;
  }
  int r = RebuildInto(old.get(), work);
  // The old file is closed before Commit puts the new contents at the same path.
  old.reset();
  return Commit(work, path, r);
}

// ---- read streams ------------------------------------------------------------

namespace {

// One open stream. window_base + position is the read offset within the record and never passes
// length. data_start is an offset in the library file, fixed at opening, so the library must not
// be packed or rebuilt while the stream is in use.
struct StreamState {
  std::uint16_t number = 0;
  std::uint32_t length = 0;
  std::uint32_t data_start = 0;
  std::uint32_t window_base = 0;
  std::uint32_t position = 0;  // within the window
  std::string window;
  char name[kLibNameSize] = {};
  std::string path;
};

// The session's open library streams (owned: never copied).
struct StreamTable {
  StreamTable() = default;
  StreamTable(const StreamTable&) = delete;
  StreamTable& operator=(const StreamTable&) = delete;
  LibraryStream next_handle = 1;
  std::map<LibraryStream, std::unique_ptr<StreamState>> open;  // ordered by opening
};

StreamTable& Streams() {
  return session_context2d().parts.get<StreamTable>();
}

StreamState* FindStream(LibraryStream handle) {
  auto& t = Streams();
  auto it = t.open.find(handle);
  return it == t.open.end() ? nullptr : it->second.get();
}

// Reads count bytes of the record at offset within it.
int ReadRecordBytes(const StreamState& s, std::uint32_t offset, std::uint32_t count, std::string* out) {
  File f = OpenFile(s.path.c_str(), "rb");
  if (!f) return kLibOpenError;
  long long size = FileSize(f.get());
  if (size < 0 || !ReadAt(f.get(), size, static_cast<long long>(s.data_start) + offset, count, out))
    return kLibSeekError;
  return kLibDone;
}

// window_base must not exceed length, or the unsigned rest would wrap. At the very end rest is 0
// and the window is empty.
int LoadWindow(StreamState& s) {
  std::uint32_t rest = s.length - s.window_base;
  std::uint32_t n = rest < kLibStreamWindow ? rest : kLibStreamWindow;
  return ReadRecordBytes(s, s.window_base, n, &s.window);
}

// Windows start at multiples of kLibStreamWindow: were that 1000, q = 2300 would give position 300
// and base 2000. The window's bytes are then out of date until LoadWindow has run.
void PlaceStream(StreamState& s, std::uint32_t q) {
  s.position = q % kLibStreamWindow;
  s.window_base = q - s.position;
}

}  // namespace

int OpenLibraryStream(const char* path, const char* name, LibraryStream* stream) {
  *stream = 0;
  std::unique_ptr<StreamState> s;
  try {
    s = std::make_unique<StreamState>();
  } catch (const std::bad_alloc&) {
    return kLibNoMemory;
  }
  {
    File f;
    Directory dir;
    LibraryEntry* e = nullptr;
    if (int r = LookUp(path, "rb", name, &f, &dir, &e); r != kLibDone) return r;
    if (static_cast<long long>(e->offset) + 4 + e->length > dir.file_size) return kLibSeekError;
    s->number = e->number;
    s->length = e->length;
    s->data_start = e->offset + 4;
    std::memcpy(s->name, e->name, kLibNameSize);
  }
  s->path = path;
  // The first window is read before a handle is given out, so a stream that fails here never
  // enters the table and *stream stays 0.
  if (int r = LoadWindow(*s); r != kLibDone) return r;
  auto& t = Streams();
  *stream = t.next_handle++;
  t.open.emplace(*stream, std::move(s));
  return kLibDone;
}

int CloseLibraryStream(LibraryStream stream) {
  // erase returns how many streams it removed, so closing a handle twice gives kLibNotFound the
  // second time.
  return Streams().open.erase(stream) ? kLibDone : kLibNotFound;
}

int GetLibraryStreamPosition(LibraryStream stream, std::uint32_t* position) {
  StreamState* s = FindStream(stream);
  if (!s) return kLibNotFound;
  *position = s->window_base + s->position;
  return kLibDone;
}

int GetLibraryStreamWindowBase(LibraryStream stream, std::uint32_t* base) {
  StreamState* s = FindStream(stream);
  if (!s) return kLibNotFound;
  *base = s->window_base;
  return kLibDone;
}

int SeekLibraryStream(LibraryStream stream, std::uint32_t position) {
  StreamState* s = FindStream(stream);
  if (!s) return kLibNotFound;
  // The position right behind the last byte is allowed; the next read there gives kLibStreamEnd.
  if (position > s->length) return kLibStreamEnd;
  PlaceStream(*s, position);
  return LoadWindow(*s);
}

int ReadLibraryStream(LibraryStream stream, std::uint32_t count, void* destination, std::uint32_t* read) {
  if (read) *read = 0;
  StreamState* s = FindStream(stream);
  if (!s) return kLibNotFound;
  std::uint32_t rest = s->length - s->window_base - s->position;
  if (rest == 0) return kLibStreamEnd;
  // A request beyond the record is cut to what is left, and *read tells how much came. A count of
  // 0 gives kLibStreamEnd as well, wherever the stream stands.
  std::uint32_t n = count < rest ? count : rest;
  if (n == 0) return kLibStreamEnd;
  // Served from memory when the window holds all n bytes, after which position may stand at the
  // window's end. Otherwise the whole request is read from the file, including bytes the window
  // already has, and the window moves to the new offset.
  if (static_cast<std::uint64_t>(s->position) + n <= s->window.size()) {
    std::memcpy(destination, s->window.data() + s->position, n);
    s->position += n;
  } else {
    std::string direct;
    if (int r = ReadRecordBytes(*s, s->window_base + s->position, n, &direct); r != kLibDone) return r;
    std::memcpy(destination, direct.data(), n);
    PlaceStream(*s, s->window_base + s->position + n);
    if (int r = LoadWindow(*s); r != kLibDone) return r;
  }
  if (read) *read = n;
  return kLibDone;
}

// Stops at LF, at a byte 0 or 255, at a full buffer or at the end of the record. A last line
// without LF comes back as text together with kLibStreamEnd, so the caller has to look at the
// buffer too. With size 4, "abcde\n" is given as "abc" and then "de".
int ReadLibraryStreamLine(LibraryStream stream, char* buffer, std::uint32_t size) {
  if (!buffer || size == 0) return FindStream(stream) ? kLibStreamEnd : kLibNotFound;
  std::uint32_t stored = 0;
  int r = kLibDone;
  for (;;) {
    if (stored + 1 >= size) break;  // a longer line goes on with the next call
    unsigned char c = 0;
    r = ReadLibraryStream(stream, 1, &c);
    if (r != kLibDone) break;
    if (c == '\n') {
      // Drop the carriage return of a CR LF line end (an LF line keeps its text).
      if (stored > 0 && buffer[stored - 1] == '\r') --stored;
      break;
    }
    if (c == 0 || c == 255) break;
    buffer[stored++] = static_cast<char>(c);
  }
  buffer[stored] = '\0';
  return r;
}

int ResetLibraryStreams() {
  // next_handle runs on, so a handle from before the reset does not match a stream opened later.
  Streams().open.clear();
  return kLibDone;
}

}  // namespace zor2d
