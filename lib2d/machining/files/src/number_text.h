#pragma once
// Number texts of the toolpath files written without the printf machinery:
// the copier writes three coordinates per record and printf's general
// format parsing cost it more than the copy itself. Each writer gives the
// very text its printf format gives and returns the end of what it wrote
// (no terminator).
namespace zor2d::detail {

// "%15.7e": at most 24 characters.
char* PutExp15(char* out, double value);

// "%d": at most 11 characters.
char* PutInt(char* out, int value);

// "%3d": at most 11 characters.
char* PutInt3(char* out, int value);

}  // namespace zor2d::detail
