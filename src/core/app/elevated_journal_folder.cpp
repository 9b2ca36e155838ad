#include "app/elevated_journal_folder.h"

#include <cerrno>

#include "base/text_format.h"
#include "model/decimal_id.h"
#include "platform/ownership.h"
#include "switcher/elevated_journal.h"
#include "switcher/switch_error.h"

namespace quendrel {

Id elevated_program(const CommandLineRequest& request) {
    const auto program = request.by == ActivateBy::Id ? parse_decimal_id(request.program) : std::nullopt;
    return program.value_or(0);
}

Result<FolderHandle, std::string> hold_elevated_journal_folder(UiLanguage language, const OpenFolder& data,
                                                               const std::filesystem::path& data_path, Id program) {
    using Held = Result<FolderHandle, std::string>;
    const std::string name = elevated_journal_folder_name(program);
    const std::filesystem::path shown = data_path / name;
    const auto not_its_own = [&] {
        return Held::failure(fill(
            bilingual(language,
                      "{} kann das Protokoll eines Laufs mit Administratorrechten nicht aufnehmen, da nicht nur der "
                      "Administrator darin schreiben kann. Bitte den Ordner entfernen und es erneut versuchen.",
                      "{} cannot hold the journal of a run with administrator rights: not only the administrator can "
                      "write in it. Please remove the folder and try again."),
            {shown.native()}));
    };
    // Made as this run's own, whoever owns the data folder: the user must not be able to write in it.
    const auto own = make_system_file_ops(CreatedEntryOwner::Process);
    if (auto made = own->make_folder(data, name); !made && made.error().code != EEXIST)
        return Held::failure(switch_error_for(language, shown, made.error()).message);
    auto opened = own->open_folder(data, name);
    if (!opened) {
        // A link or a file in its place.
        if (opened.error().code == ELOOP || opened.error().code == ENOTDIR) return not_its_own();
        return Held::failure(switch_error_for(language, shown, opened.error()).message);
    }
    auto info = own->folder_info(*opened.value());
    if (!info) return Held::failure(switch_error_for(language, shown, info.error()).message);
    // With an access control list, the group's bits are the most any named entry may do.
    constexpr std::uint32_t others_may_use = 0077;
    if (info.value().owner != effective_user_id() || (info.value().mode & others_may_use) != 0) return not_its_own();
    return std::move(opened.value());
}

}  // namespace quendrel
