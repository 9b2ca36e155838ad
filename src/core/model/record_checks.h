#pragma once
// What a switch relies on in config.json: every program, every target and every set has an id that is
// not 0 and that no other record of its kind has, a set's files name originals of its own program, and no
// path holds a control character or lies inside a managed folder (as the window refuses it). A
// program with a record that fails is loaded as it is, so that the user can mend the file by hand,
// but its files are never switched.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/ui_language.h"
#include "model/records.h"

namespace quendrel {

// One record that fails, worded for the user, and the ids of the programs it keeps from switching.
struct RecordProblem {
    std::vector<Id> programs;
    std::string text;
};

// Every failing record, in the order of the file.
std::vector<RecordProblem> record_problems(UiLanguage language, const std::vector<Program>& programs);

// The warning for the problems found on loading `config_file`; nothing when there are none.
std::optional<std::string> record_problems_warning(UiLanguage language, const std::filesystem::path& config_file,
                                                   const std::vector<RecordProblem>& problems);

// Why the files of the program with this id must not be switched; nothing when they may be. The text
// names `config_file` as the file to correct.
std::optional<std::string> switch_refusal(UiLanguage language, const std::filesystem::path& config_file,
                                          const std::vector<Program>& programs, Id program_id);

}  // namespace quendrel
