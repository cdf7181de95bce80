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

// The folder this layer's own library was loaded from: the libraries it
// loads itself lie beside it.
std::filesystem::path library_folder();

}  // namespace plat
