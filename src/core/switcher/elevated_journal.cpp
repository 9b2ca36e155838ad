/*
 * Guards a switch from a journal left by the run on the other side of administrator rights.
 * refuse_journal_of_the_user is for the elevated run. It looks for a journal in the data folder
 * under its usual names, and only when none is found, under the program's waiting journal names.
 * Any find, or any failed lookup, refuses. refuse_while_elevated_switch_is_left is for the user's
 * run. It tries to remove the program's elevated folder and refuses only when that folder holds
 * something or cannot be removed.
 */
#include "switcher/elevated_journal.h"

#include <cerrno>

#include "base/text_format.h"
#include "base/ui_language.h"
#include "paths/io_error.h"
#include "switcher/switch_error.h"
#include "switcher/switch_journal_file.h"

namespace quendrel {

std::string elevated_journal_folder_name(Id program) { return "switch-journal.elevated-" + std::to_string(program); }

Status<std::string> refuse_journal_of_the_user(const CoreContext& core, Id program) {
    using Refused = Status<std::string>;
    const UiLanguage language = core.language();
    auto found = find_journal(core.files, core.data_folder);
    // Runs only when the first lookup succeeded and found nothing; an error from it is reported as
    // it is.
    if (found && !found.value()) found = find_journal(core.files, core.data_folder, waiting_journal_names(program));
    if (!found) return Refused::failure(system_error_text(language, found.error()));
    if (!found.value()) return {};
    return Refused::failure(
        fill(bilingual(language,
                       "Ein unterbrochener Wechsel ist in {} verzeichnet: Nur Quendrel ohne Administratorrechte "
                       "schließt ihn ab oder macht ihn rückgängig. Bitte Quendrel einmal wie gewohnt starten; nichts "
                       "wurde verändert.",
                       "An interrupted switch is recorded in {}: only Quendrel run without administrator rights "
                       "finishes or undoes it. Please start Quendrel once as usual; nothing was changed."),
             {found.value()->file.native()}));
}

Status<SwitchError> refuse_while_elevated_switch_is_left(const CoreContext& core, Id program,
                                                         const std::string& program_name) {
    using Refused = Status<SwitchError>;
    const UiLanguage language = core.language();
    const std::filesystem::path folder = core.data_folder / elevated_journal_folder_name(program);
    auto info = core.files.entry_info(folder);
    if (!info) return Refused::failure(switch_error_for(language, folder, info.error()));
    // Only a folder can hold such a journal; the run with administrator rights uses nothing else.
    if (info.value().type != EntryType::Folder) return {};
    auto data = core.files.open_folder(core.data_folder);
    if (!data) return Refused::failure(switch_error_for(language, core.data_folder, data.error()));
    // Removed by name through the held data folder; only an empty folder goes.
    auto removed = core.files.remove_empty_folder(*data.value(), folder.filename().native());
    // ENOENT: the folder went away meanwhile, so nothing is left to refuse.
    if (removed || removed.error().code == ENOENT) return {};
    // rmdir may report a non-empty folder as either ENOTEMPTY or EEXIST; every other error is
    // refused with its own text.
    if (removed.error().code != ENOTEMPTY && removed.error().code != EEXIST)
        return Refused::failure(switch_error_for(language, folder, removed.error()));
    return Refused::failure(
        {fill(bilingual(language,
                        "Ein Wechsel von „{}“ mit Administratorrechten wurde unterbrochen: Nur ein Lauf mit "
                        "Administratorrechten kann ihn abschließen oder rückgängig machen ({}).",
                        "A switch of “{}” with administrator rights was cut short: only a run with administrator "
                        "rights can finish or undo it ({})."),
              {program_name, folder.native()}),
         true});
}

}  // namespace quendrel
