#pragma once
// The records behind the settings window's list models. The controller builds them anew on every
// refresh; the models compare them field by field so that unchanged rows keep their delegates.

#include <string>

namespace quendrel {

struct ProgramRow {
    std::string active_set_name;
    std::string name;
    bool default_active = true;
    bool operator==(const ProgramRow&) const = default;
};

struct SetRow {
    std::string hotkey_text;
    std::string name;
    bool is_active = false;
    bool hotkey_in_use = false;
    bool operator==(const SetRow&) const = default;
};

struct OriginalRow {
    std::string folder;
    std::string file_name;
    std::string replaced_by;
    bool exists = false;
    bool is_folder = false;
    bool operator==(const OriginalRow&) const = default;
};

struct MappingRow {
    std::string set_folder;
    std::string set_file_name;
    std::string original_folder;
    std::string original_file_name;
    bool is_folder = false;
    bool set_file_missing = false;
    bool uses_original = true;
    bool same_folder = true;
    bool original_missing = false;
    bool operator==(const MappingRow&) const = default;
};

}  // namespace quendrel
