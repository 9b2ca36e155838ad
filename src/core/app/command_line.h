#pragma once
// The command-line mode: activate one set of one program without window or tray, then ask a
// running instance to reload.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/elevated_retry.h"
#include "platform/core_context.h"
#include "platform/message_boxes.h"
#include "platform/source_reader.h"

namespace quendrel {

// What a run does once a child process has taken over the removal after the answer: the program's
// own run ends its process there and then, with its exit code; a caller that goes on gets the code.
enum class AfterHandOver { Return, EndProcess };

// What an elevated run works with besides its core: the reader of its sources, and its data folder as
// its starter named it. Its core reaches that folder through a path that ends with the run and that no
// user knows; its messages name the folder as given.
struct ElevatedSide {
    SourceReader* sources = nullptr;
    std::filesystem::path data_folder_as_given;
};

// 0: switched; 1: failed or cancelled (an elevated retry gives its own code); 2: usage. An elevated run
// works with `elevated`, when given. The data folder is `core`'s, whatever `args` say: the entry point
// settled it. Messages and questions go to `boxes` (and stderr); a retry with administrator rights
// runs through `elevated_runner`.
int run_command_line(const CoreContext& core, MessageBoxes& boxes, const ElevatedRunner& elevated_runner,
                     const std::vector<std::string>& args, std::string_view program_file_name,
                     const ElevatedSide* elevated = nullptr, AfterHandOver after_hand_over = AfterHandOver::Return);

}  // namespace quendrel
