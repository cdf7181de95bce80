#pragma once
// The machining-program libraries a run loads after the core when they lie
// beside the host: each registers its entries with the core.
#include <string>

namespace zorhost {

void load_technology_libraries(const std::string& program_folder);

}  // namespace zorhost
