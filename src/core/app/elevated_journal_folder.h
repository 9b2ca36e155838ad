#pragma once
// Where an elevated run keeps its journal (elevated_journal.h): a folder in the user's data folder that
// the run alone can write.

#include <filesystem>
#include <string>

#include "app/command_line_args.h"
#include "base/result.h"
#include "base/ui_language.h"
#include "model/records.h"
#include "platform/file_ops.h"

namespace quendrel {

// The program an elevated run is started for: it is asked for by id (0 when not).
Id elevated_program(const CommandLineRequest& request);

// The journal folder of the program in the held data folder (`data`, named `data_path` to the user):
// made by this run where there is none, never followed where it is a link, and used only when this
// run's user owns it and no one else may write in it. Held; or why not, worded for the user.
Result<FolderHandle, std::string> hold_elevated_journal_folder(UiLanguage language, const OpenFolder& data,
                                                               const std::filesystem::path& data_path, Id program);

}  // namespace quendrel
