#include "switcher/edit_detection.h"

#include <algorithm>
#include <utility>

#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "base/text_format.h"
#include "switcher/copy_back_origin.h"
#include "switcher/recorded_fingerprints.h"
#include "switcher/target_versions.h"

namespace quendrel {
namespace {

using std::filesystem::path;

std::string last_name_or_whole(const std::filesystem::path& path) {
    const auto name = name_of(path);
    return name.empty() ? path.string() : name.string();
}

// Whether `version` holds what `live` holds; one that cannot be read does not.
bool holds(RecordedFingerprints& fingerprints, const path& version, Fingerprint live) {
    const auto held = fingerprints.content_hash(version);
    return held && held.value() == live;
}

// The target's versions besides the active set's file `set_file`: the other sets' files, and the backup
// of its original where that is a file or folder (an original that was a link is kept as that link,
// which no copy is).
std::vector<path> other_versions(FileOps& files, const ProgramVersions& versions, Id target, const path& live,
                                 const path& set_file) {
    std::vector<path> others;
    for (std::string& version : versions.expanded(target)) {
        if (version != set_file.native()) others.emplace_back(std::move(version));
    }
    path backup = managed_path(live.native(), backup_suffix);
    const auto backup_info = files.entry_info(backup);
    if (backup_info && (backup_info.value().type == EntryType::File || backup_info.value().type == EntryType::Folder))
        others.push_back(std::move(backup));
    return others;
}

}  // namespace

std::vector<ChangedFile> list_changed_files(const CoreContext& core, const std::vector<Program>& programs,
                                            const State& state, Id program_id, const std::optional<std::vector<Id>>& ids,
                                            std::shared_ptr<FingerprintCache> switch_records) {
    std::vector<ChangedFile> changed;
    const Program* program = find_by_id(programs, program_id);
    if (program == nullptr) return changed;
    // The versions as stored: only those of edited targets are expanded.
    const auto versions = set_versions(*program, active_set_of(state, *program));
    const ProgramVersions all_versions(*program, core.folders);
    RecordedFingerprints fingerprints(core, std::move(switch_records));
    for (std::size_t i = 0; i < program->targets.size(); ++i) {
        const Target& target = program->targets[i];
        if (ids && std::find(ids->begin(), ids->end(), target.id) == ids->end()) continue;
        const Alternative* version = versions[i];
        const auto recorded = state.applied.find(target.id);
        if (version == nullptr || recorded == state.applied.end()) continue;
        // A live entry that cannot be read may hold an edit that a switch would lose; a missing one
        // holds nothing.
        const path live = expand_path(core.folders, target.path);
        const auto now = fingerprints.content_hash(live);
        if (now && (!now.value() || *now.value() == recorded->second)) continue;
        // What the set's file holds now is no edit either: a copy-back that state.json did not take yet.
        const path set_file = expand_path(core.folders, version->path);
        if (now && holds(fingerprints, set_file, *now.value())) continue;
        // Nor is what another version holds: a state.json older than the files takes that version's
        // copy, or the original, for the active set's.
        auto others = other_versions(core.files, all_versions, target.id, live, set_file);
        const auto holds_now = [&](const path& other) { return holds(fingerprints, other, *now.value()); };
        if (now && std::ranges::any_of(others, holds_now)) continue;
        // Told by the records as they were before this check learnt anything of the edited target.
        const bool from_set_file = copied_from_set_file(core.files, fingerprints.records(), core.clock, live, set_file);
        changed.push_back({target.path, target.id, target.kind, set_file, std::move(others), from_set_file});
    }
    fingerprints.save();
    return changed;
}

namespace {

// The question names at most this many lines of edited files, the last of them counting the rest, so
// that its box fits on the screen with its buttons however many files were edited.
constexpr std::size_t changed_file_lines = 10;

std::string changed_file_list(UiLanguage language, const UserFolders& user, const std::vector<ChangedFile>& changed) {
    const std::size_t named = changed.size() <= changed_file_lines ? changed.size() : changed_file_lines - 1;
    std::string lines;
    for (std::size_t i = 0; i < named; ++i) {
        if (!lines.empty()) lines += '\n';
        lines += fill("• {}  →  {}", {last_name_or_whole(expand_path(user, changed[i].target_path)),
                                         last_name_or_whole(changed[i].alternative)});
    }
    if (named < changed.size()) {
        lines += '\n' + fill(bilingual(language, "… und {} weitere", "… and {} more"),
                             {std::to_string(changed.size() - named)});
    }
    return lines;
}

}  // namespace

std::string changed_files_message(UiLanguage language, const UserFolders& user, const std::vector<ChangedFile>& changed) {
    const std::string lines = changed_file_list(language, user, changed);
    return fill(bilingual(language,
                          "Folgende Dateien wurden geändert, seit das aktive Configset sie aufkopiert hat:\n\n{}"
                          "\n\nSollen die Änderungen in die Dateien des Sets übernommen werden? Sonst gehen sie "
                          "verloren.\n\nJa = übernehmen\nNein = verwerfen\nAbbrechen = nichts tun",
                          "The following files were modified since the active config set copied them:\n\n{}"
                          "\n\nCopy these changes back into the set's files? Otherwise they will be lost.\n\n"
                          "Yes = keep changes\nNo = discard\nCancel = do nothing"),
                {lines});
}

}  // namespace quendrel
