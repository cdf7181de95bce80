#pragma once
// The library's window and registry needs met by the platform layer; these
// are the tables in force until something else is plugged in.
#include "utils/registry.h"
#include "utils/ui_hooks.h"

namespace utils::detail {

UiHooks platform_ui_hooks();
RegistryHooks platform_registry_hooks();

// A numbered message's text with its argument: the first "%s" takes arg,
// the first "%d" takes number; nothing else is formatted.
std::string fill_message(std::string text, const char* arg, int number);

}  // namespace utils::detail
