/*
 * Opens a data folder by walking to it and accepts it only if it exists, is owned by the given
 * user and has no other writers by the trust check. It then keeps the opened handle, so later work
 * does not go back through the path. prepare_data_folder first makes the folder with mode 0700
 * when it is missing and holds it that way. It then removes group and other permissions from the
 * folder and from each entry it can open as a file. The elevated variant adds a check of the path
 * before the same hold. Failures come back as bilingual sentences naming the folder.
 */
#include "app/data_folder.h"

#include <system_error>

#include "base/text_format.h"
#include "paths/io_error.h"
#include "platform/elevated.h"
#include "platform/make_folders.h"
#include "switcher/folder_trust.h"
#include "switcher/trusted_walk.h"

namespace quendrel {
namespace {

using Held = Result<FolderHandle, std::string>;

// These are the group and other permission bits; the owner's bits are never touched.
constexpr std::uint32_t others_bits = 077;

// `why`: a clause, or a sentence of its own.
std::string refusal(UiLanguage language, const std::filesystem::path& folder, const std::string& why) {
    // A clause gets a full stop, so "it does not exist" becomes "it does not exist."; a text
    // already ending in '.' is used as it is.
    const std::string sentence = why.ends_with('.') ? why : why + ".";
    return fill(bilingual(language, "Der Datenordner {} kann nicht verwendet werden: {}",
                          "The data folder {} cannot be used: {}"),
                {folder.native(), sentence});
}

std::string closing_failed(UiLanguage language, const std::filesystem::path& folder,
                           const std::filesystem::path& entry, IoError error) {
    return refusal(language, folder,
                   fill(bilingual(language, "{} konnte nicht für andere Benutzer gesperrt werden: {}",
                                  "{} could not be closed to other users: {}"),
                        {entry.native(), system_error_text(language, error)}));
}

// Takes every permission from everyone but the owner: the folder's own, then each file's in it (a
// link is the user's choice of where a file lives, and is left as it is).
Status<std::string> close_to_others(FolderOps& ops, UiLanguage language, const OpenFolder& folder,
                                    const std::filesystem::path& shown) {
    using Closed = Status<std::string>;
    auto info = ops.folder_info(folder);
    if (!info) return Closed::failure(closing_failed(language, shown, shown, info.error()));
    // The mode is changed only when some group or other bit is set. For example, 0755 becomes
    // 0700, while 0700 is left alone.
    if ((info.value().mode & others_bits) != 0) {
        if (auto set = ops.set_folder_mode(folder, info.value().mode & ~others_bits); !set)
            return Closed::failure(closing_failed(language, shown, shown, set.error()));
    }
    auto names = ops.list_folder(folder);
    if (!names) return Closed::failure(closing_failed(language, shown, shown, names.error()));
    for (const std::string_view name : names.value()) {
        auto file = ops.open_file(folder, std::string(name));
        // Entries that cannot be opened as files are skipped without a report, as are files
        // already closed to others.
        if (!file || (file.value()->info().mode & others_bits) == 0) continue;
        if (auto set = ops.set_file_mode(*file.value(), file.value()->info().mode & ~others_bits); !set)
            return Closed::failure(closing_failed(language, shown, shown / name, set.error()));
    }
    return {};
}

}  // namespace

Held hold_data_folder(FolderOps& ops, unsigned owner, UiLanguage language, const std::filesystem::path& folder) {
    const auto refused = [&](const std::string& why) { return Held::failure(refusal(language, folder, why)); };
    FolderTrust trust(ops, owner, language);
    auto walked = walk_to_folder(ops, language, folder, &trust);
    // A walk error carries its own message and is passed on as it is. An empty result means
    // nothing is at that path.
    if (!walked) return Held::failure(walked.error().message);
    if (!walked.value()) return refused(bilingual(language, "es gibt ihn nicht", "it does not exist"));
    // What the walk ended in is what counts: the path may lead elsewhere by now.
    const OpenFolder& held = **walked.value();
    auto info = ops.folder_info(held);
    if (!info) return refused(system_error_text(language, info.error()));
    // Root's is no more the user's than another user's is.
    if (info.value().owner != owner)
        return refused(another_users_text(language));
    // The FolderTrust object that was passed to the walk decides whether anyone else can write to
    // the folder, and its reason becomes the refusal.
    if (auto why = trust.other_writers(held, info.value())) return refused(*why);
    return std::move(*walked.value());
}

Held hold_elevated_data_folder(FolderOps& ops, unsigned owner, UiLanguage language,
                               const std::filesystem::path& folder) {
    // The path check for elevated runs comes before the folder is walked or opened.
    if (auto checked = check_elevated_data_folder(language, folder); !checked) return Held::failure(checked.error());
    return hold_data_folder(ops, owner, language, folder);
}

Status<std::string> prepare_data_folder(FileOps& files, unsigned owner, UiLanguage language,
                                        const std::filesystem::path& folder) {
    using Prepared = Status<std::string>;
    std::error_code failed;
    // A relative folder is made absolute against the current directory and normalized. For
    // example, "data/../cfg" run from /home/u becomes /home/u/cfg. Messages still name the folder
    // as given.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, failed).lexically_normal();
    if (failed)
        return Prepared::failure(refusal(language, folder, system_error_text(language, IoError{failed.value()})));
    // When the folder is missing it is made with mode 0700. An existing folder is still checked by
    // the hold below like any other.
    if (auto made = make_folders(files, absolute, 0700); !made)
        return Prepared::failure(fill(bilingual(language, "Der Datenordner {} konnte nicht angelegt werden: {}",
                                                "The data folder {} could not be created: {}"),
                                      {folder.native(), system_error_text(language, made.error())}));
    auto held = hold_data_folder(files, owner, language, absolute);
    if (!held) return Prepared::failure(held.error());
    // Permissions are closed only after the hold has confirmed the owner and the writers, and they
    // are closed through the held handle rather than the path.
    return close_to_others(files, language, *held.value(), folder);
}

}  // namespace quendrel
