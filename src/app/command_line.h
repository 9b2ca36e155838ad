#pragma once
// The command-line mode: activate one set of one program without window or tray, then ask a
// running instance to reload.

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

// 0: switched; 1: failed or cancelled (an elevated retry gives its own code); 2: usage. An elevated run
// reads its sources through `elevated_sources`, when given. The data folder is `core`'s, whatever
// `args` say: the entry point settled it. Messages and questions go to `boxes` (and stderr); a retry
// with administrator rights runs through `elevated_runner`.
int run_command_line(const CoreContext& core, MessageBoxes& boxes, const ElevatedRunner& elevated_runner,
                     const std::vector<std::string>& args, std::string_view program_file_name,
                     SourceReader* elevated_sources = nullptr, AfterHandOver after_hand_over = AfterHandOver::Return);

}  // namespace quendrel
