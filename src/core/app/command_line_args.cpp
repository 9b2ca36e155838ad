/*
 * Parses arguments into a request and builds the bilingual usage text. Flags may appear anywhere.
 * Every word not taken as an option is collected as a positional, and exactly three must remain:
 * the mode, the program and the set.
 */
#include "app/command_line_args.h"

#include "base/ui_language.h"

namespace quendrel {

std::optional<CommandLineRequest> parse_command_line(const std::vector<std::string>& args) {
    CommandLineRequest request;
    std::vector<std::string> positionals;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--skip-edits") {
            request.skip_edits = true;
        } else if (arg == "--elevated") {
            request.elevated = true;
        } else if (arg == "--session" && i + 1 < args.size() && args[i + 1].find('=') != std::string::npos) {
            const std::string& folder = args[++i];
            const std::size_t equals = folder.find('=');
            request.session.emplace_back(folder.substr(0, equals), folder.substr(equals + 1));
        } else if (arg == "--data-dir" && i + 1 < args.size()) {
            // Only the first folder counts; later ones are consumed and ignored.
            if (!request.data_dir) request.data_dir = args[i + 1];
            ++i;
        } else {
            positionals.push_back(arg);
        }
    }
    // An unrecognized option counts as a positional, so "--activate App Set --verbose" has four
    // and returns nullopt. A trailing --data-dir with no value does the same.
    if (positionals.size() != 3) return std::nullopt;
    if (positionals[0] == "--activate") {
        request.by = ActivateBy::Name;
    } else if (positionals[0] == "--activate-id") {
        request.by = ActivateBy::Id;
    } else {
        return std::nullopt;
    }
    request.program = positionals[1];
    request.set = positionals[2];
    return request;
}

std::string usage_text(UiLanguage language, std::string_view program_file_name) {
    const std::string name(program_file_name);
    // Both descriptions start 35 columns after the program name.
    return bilingual(language, "Aufruf:", "Usage:") + "\n" + name + std::string(35, ' ') +
           bilingual(language, "Tray-Anwendung starten", "Start tray application") + "\n" + name +
           bilingual(language, " --activate \"<Programm>\" \"<Set>\"   Configset aktivieren und beenden",
                     " --activate \"<Program>\" \"<Set>\"    Activate config set and exit");
}

}  // namespace quendrel
