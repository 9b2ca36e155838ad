/*
 * Lists folders that a switch may have made writable and could not restore, and words a warning
 * naming them. folders_maybe_lent checks each target's live parent (resolved through links) and,
 * where `folder` is set, the live entry and its helper paths, keeping each folder owned by the
 * effective user with owner write set, once, in first-seen order. maybe_lent_text turns a nonempty
 * list into one sentence in the UI language.
 */
#include "switcher/loans_unrecorded.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "base/text_format.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "platform/ownership.h"

namespace quendrel {
namespace {

using std::filesystem::path;

// The owner's write bit of a mode, octal 0200.
constexpr std::uint32_t owner_write = 0200;

// Info that could not be read fails the test, so an unreadable path is never listed.
bool may_be_lent(const IoResult<EntryInfo>& info) {
    return info && info.value().type == EntryType::Folder && info.value().owner == effective_user_id() &&
           (info.value().mode & owner_write) != 0;
}

}  // namespace

std::vector<path> folders_maybe_lent(const CoreContext& core, const std::vector<LookedAtTarget>& targets) {
    std::vector<path> found;
    const auto add = [&](const path& folder, const IoResult<EntryInfo>& info) {
        // The linear search keeps each folder once; the lists are per switch, so its cost is
        // small.
        if (may_be_lent(info) && std::ranges::find(found, folder) == found.end()) found.push_back(folder);
    };
    for (const LookedAtTarget& target : targets) {
        // The switch reached the target's folder through the links on the way; the rest it never follows.
        // The managed folder, which the program makes writable for its owner, is left out.
        const path folder = parent_of(target.live);
        add(folder, core.files.resolved_info(folder));
        // Without `folder` only the parent is looked at.
        if (!target.folder) continue;
        add(target.live, core.files.entry_info(target.live));
        // Helpers are read with entry_info rather than resolved_info, so a link there is judged as
        // itself, not its target.
        for (std::string_view suffix : {new_suffix, old_suffix, backup_suffix, backup_old_suffix}) {
            const path helper = managed_path(target.live.native(), suffix);
            add(helper, core.files.entry_info(helper));
        }
    }
    return found;
}

std::string maybe_lent_text(UiLanguage language, const std::vector<path>& folders) {
    if (folders.empty()) return {};
    // The leading space lets the sentence follow another message directly.
    return " " + fill(bilingual(language,
                                "Der Wechsel kann diese Ordner vorübergehend beschreibbar gemacht haben; ohne sein "
                                "Protokoll ließ sich das nicht rückgängig machen: {}. Bitte prüfe ihre Berechtigungen.",
                                "The switch may have made these folders writable for the moment; without its journal "
                                "that could not be undone: {}. Please check their permissions."),
                      {listed_paths(folders)});
}

}  // namespace quendrel
