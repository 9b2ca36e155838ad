#pragma once
// The one layout of the data files: two-space indentation, UTF-8 as is, no line feed at the end.

#include <nlohmann/json.hpp>
#include <string>

namespace quendrel {

inline std::string dump_data_file(const nlohmann::ordered_json& document) {
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace quendrel
