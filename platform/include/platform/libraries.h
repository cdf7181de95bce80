#pragma once
// Libraries loaded after start-up. Each exports one registration function
// (a ZorRegisterLibraryFn): called once, right after the library is
// loaded, it hands the library's entries to whoever calls them (the core's
// entry table, the layer's media entries) and returns nonzero when they
// are in place. The host loads the libraries of a run this way; the layer
// loads its media library so on first use.
#include <filesystem>
#include <string>

namespace plat {

// Loads the library at path and calls its registration function; false
// with the reason in why (no such file, the loader's error, no such
// function, the registration failed).
bool load_library(const std::filesystem::path& path, const char* register_function, std::string& why);

// The entry of an outside library that a command calls by name, the
// library loaded once per process: file is the name a Windows system would
// load ("xhook.dll"), found here as "libxhook.so" in this layer's folder or
// else on the loader's search path; ELF names cannot hold '@' (it marks a
// symbol version), so an entry "LOAD@F" is exported as "LOAD_F". Null when
// the library or the entry is missing.
void* outside_library_entry(const char* file, const char* entry);

// The folder this layer's own library was loaded from: the libraries it
// loads itself lie beside it.
std::filesystem::path library_folder();

}  // namespace plat
