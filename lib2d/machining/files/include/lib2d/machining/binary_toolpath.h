#pragma once
// The binary form of a toolpath file: toolpaths whose content is geometry
// (the lathe operations' cutter, parameters, contours and move chain).
// Little-endian words (32-bit) and reals (64-bit IEEE), no gaps.
//
// Header (100 bytes): 1, file kind, a value given at creation, 1, comment
// length, 80 comment bytes. Then records: group and kind words and the
// data of a fixed layout per (group, kind).
//
// One file may be open for writing and one for reading at the same time.
// Readers never read past the end of the file: counts and sizes read from
// the file are checked against the bytes that are there.
#include "lib2d/export.h"
#include "lib2d/machining/path_element.h"

namespace zor2d {

// Results of the writers and readers.
inline constexpr int kBinaryOk = 0;
inline constexpr int kBinaryNoWriter = 1;      // no writer file open (or, creating: one is open)
inline constexpr int kBinaryIoError = 2;       // a file cannot be created, opened, positioned or written
inline constexpr int kBinaryShortRead = 3;     // no reader file, or a short read / inconsistent data
inline constexpr int kBinaryRefused = 6;       // record not allowed for the current file kind
inline constexpr int kBinaryNotFound = 7;      // record sought is absent
inline constexpr int kBinaryNoMemory = 8;
inline constexpr int kBinaryForeignRecord = 800;  // a group outside the form

inline constexpr int kBinaryHeaderSize = 100;
inline constexpr int kBinaryCommentSize = 80;
inline constexpr int kBinaryElementSize = 52;

// File kinds created by the lathe commands.
inline constexpr int kBinaryKindLatheContour = 16;
inline constexpr int kBinaryKindLatheRoughing = 17;

// Files.
int CreateBinaryToolpath(const char* file_name, int kind, int value);
ZOR2D_API int OpenBinaryToolpath(const char* file_name);
// Closes both files; 0, or 2 when the writer file's data could not all be
// written (the file is then not a finished toolpath).
int CloseBinaryToolpath();
ZOR2D_API void CloseBinaryReader();
int CloseBinaryWriter();
int RewriteBinaryComment(int length, const char* text);
int WriteBinaryToolpathHeader(const char* file_name, int length, const char* text);
// buffer holds at least *length bytes; it is filled with the comment and
// blanks up to *length (no terminator), and *length receives the count copied.
ZOR2D_API int ReadBinaryComment(int* length, char* buffer);
int ReadBinaryToolpathHead(int* kind, int* value, int* word3, int* length, char* buffer);

struct BinaryToolpathSummary {
  int kind = 0;
  int value = 0;
  int word3 = 0;
  int group4_kind = 0;   // first group-4 record's kind
  int group3_kind = 0;   // first group-3 record's kind
  int group2_kind = 0;   // first group-2 record's kind
  int flag0_contours = 0;
  int flag1_contours = 0;
  int unused[4] = {0, 0, 0, 0};
  int group7_kind = 0;   // kind of the last group-7 record
};
// Reads the reader file's header (its kind becomes the current kind) and
// steps over every record. 0 means the file is in this form.
ZOR2D_API int ReadBinaryToolpath(BinaryToolpathSummary* summary);
ZOR2D_API int FindBinaryRecord(int group, int kind, int flag, int n);
// The current file kind (set by CreateBinaryToolpath and ReadBinaryToolpath).
int CurrentBinaryToolpathKind();

// Records.
int WriteBinaryCutterRecord(int a, int w0, int b, int w2, int c, const double reals[6]);
ZOR2D_API int ReadBinaryCutterRecord(int* a, int* w0, int* b, int* w2, int* c, double reals[6]);
int WriteBinaryRecord31(const double reals[5], const int words[4]);
ZOR2D_API int ReadBinaryRecord31(double reals[5], int words[4]);
int WriteBinaryRecord34(int w0, int w1);
ZOR2D_API int ReadBinaryRecord34(int* w0, int* w1);
int WriteBinaryRecord41(double r0, double r1);
ZOR2D_API int ReadBinaryRecord41(double* r0, double* r1);
int WriteBinaryContourRecord(int w1, int flag, int w2, const PathElementChain& chain);
ZOR2D_API int ReadBinaryContourRecord(int n, int flag, int* w1, int* w2, PathElementChain* chain);
ZOR2D_API int ReadBinaryContourHead(int n, int flag, int* w1, int* w2);
int WriteBinaryElementChain(int kind, const PathElementChain& chain);
ZOR2D_API int ReadBinaryElementChain(int kind, PathElementChain* chain);
int WriteBinaryRecord27(int w0, int w1, const double reals[5]);
ZOR2D_API int ReadBinaryRecord27(int* w0, int* w1, double reals[5]);
int WriteBinaryRecord28(double r);
ZOR2D_API int ReadBinaryRecord28(double* r);
int WriteBinaryRecord32(int w0, int w1, int w2);
ZOR2D_API int ReadBinaryRecord32(int* w0, int* w1, int* w2);
int WriteBinaryRecord33(double r, int w0, int w1, int w2);
ZOR2D_API int ReadBinaryRecord33(double* r, int* w0, int* w1, int* w2);
int WriteBinaryRecord42(const double reals[3]);
ZOR2D_API int ReadBinaryRecord42(double reals[3]);

}  // namespace zor2d
