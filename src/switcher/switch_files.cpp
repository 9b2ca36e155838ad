#include "switcher/switch_files.h"

#include <string>

#include "base/language_flag.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/file_tree.h"
#include "base/text_format.h"
#include "switcher/fingerprint.h"
#include "switcher/journal.h"
#include "switcher/source_compare.h"
#include "switcher/switch_error.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Step = Status<SwitchError>;
template <class T>
using Checked = Result<T, SwitchError>;

// The helper files of one target in its managed folder.
struct HelperNames {
    explicit HelperNames(const path& live)
        : staged(managed_path(live, new_suffix)),
          old(managed_path(live, old_suffix)),
          backup(managed_path(live, backup_suffix)),
          backup_old(managed_path(live, backup_old_suffix)),
          absent(managed_path(live, absent_suffix)),
          absent_old(managed_path(live, absent_old_suffix)),
          folder(staged.parent_path()) {}
    path staged, old, backup, backup_old, absent, absent_old, folder;
};

Step fail(SwitchError error) { return Step::failure(std::move(error)); }

Step refusal(std::string message) { return fail(SwitchError{std::move(message), false}); }

std::string with_path(const path& p, std::string_view text) { return fill("{}: {}", {p.native(), text}); }

bool takes_part(const SwitchItem& item) {
    return !same_source(item.old_source, item.new_source) || (item.reapply && item.new_source.has_value());
}

// Absolute and below the root: a relative path would depend on the current folder, and a root
// folder cannot be moved aside.
bool switchable(const path& p) { return p.is_absolute() && p.lexically_normal().has_relative_path(); }

Checked<EntryType> type_of(const path& p) {
    auto info = file_ops().entry_info(p);
    if (!info) return Checked<EntryType>::failure(switch_error_for(p, info.error()));
    return info.value().type;
}

Checked<bool> entry_exists(const path& p) {
    auto type = type_of(p);
    if (!type) return Checked<bool>::failure(type.error());
    return type.value() != EntryType::Missing;
}

Step refuse_device(const path& p) {
    return refusal(with_path(p, bilingual("Gerätedateien können nicht kopiert werden.",
                                          "Device files cannot be copied.")));
}

// Copying never opens a device file; finding one now keeps the switch from stopping halfway.
Step check_no_devices(const path& folder) {
    auto names = file_ops().list_folder(folder);
    if (!names) return fail(switch_error_for(folder, names.error()));
    for (const auto& name : names.value()) {
        const path entry = folder / name;
        auto type = type_of(entry);
        if (!type) return fail(type.error());
        if (type.value() == EntryType::Device) return refuse_device(entry);
        if (type.value() == EntryType::Folder) {
            if (auto checked = check_no_devices(entry); !checked) return checked;
        }
    }
    return {};
}

Step refuse_missing(const SwitchItem& item, const path& source) {
    const std::string reason = item.new_source
        ? bilingual("Die Datei des Configsets fehlt", "The config set file is missing")
        : bilingual("Die Sicherung des Originals fehlt", "The backup of the original is missing");
    return refusal(reason + ": " + source.string());
}

Step check_item(const SwitchItem& item) {
    for (const path* p : {&item.live, item.new_source ? &*item.new_source : nullptr}) {
        if (p != nullptr && !switchable(*p)) {
            return refusal(with_path(*p, bilingual("Nur absolute Pfade unterhalb des Stammordners können "
                                                   "umgeschaltet werden.",
                                                   "Only absolute paths below the root folder can be switched.")));
        }
    }
    const path source = source_path_for(item.live, item.new_source);
    auto info = file_ops().resolved_info(source);
    if (!info) return fail(switch_error_for(source, info.error()));
    const EntryType wanted = item.kind == TargetKind::Folder ? EntryType::Folder : EntryType::File;
    if (info.value().type == EntryType::Device) return refuse_device(source);
    if (info.value().type == wanted) {
        if (wanted == EntryType::File) return {};
        auto resolved = file_ops().resolve_links(source);
        if (!resolved) return fail(switch_error_for(source, resolved.error()));
        return check_no_devices(resolved.value());
    }
    if (!item.new_source) {
        auto absent = type_of(HelperNames(item.live).absent);
        if (!absent) return fail(absent.error());
        if (absent.value() == EntryType::File) return {};
    }
    return refuse_missing(item, source);
}

std::string created_note(const path& live) {
    return fill(bilingual("{} fehlte und wurde neu angelegt.", "{} was missing and was created."),
                   {live.native()});
}

// Content that a switch is about to drop as an outdated backup, but that is not the live original:
// the recorded active set was wrong, so the backup may be the only copy of the user's original.
bool backup_differs(const path& backup, const path& live) {
    const auto backup_hash = content_hash(backup);
    return !backup_hash || backup_hash != content_hash(live);
}

Checked<path> unused_backup_name(const path& live) {
    for (int number = 2;; ++number) {
        const path candidate = managed_path(live, std::string(backup_suffix) + "-" + std::to_string(number));
        auto taken = entry_exists(candidate);
        if (!taken) return Checked<path>::failure(taken.error());
        if (!taken.value()) return candidate;
    }
}

Step set_backup_aside(const SwitchItem& item, const HelperNames& names, Journal& journal,
                      std::vector<std::string>& notes) {
    if (!backup_differs(names.backup, item.live)) {
        if (auto removed = remove_path_checked(names.backup_old); !removed) return removed;
        return journal_rename(names.backup, names.backup_old, journal);
    }
    auto kept = unused_backup_name(item.live);
    if (!kept) return fail(kept.error());
    if (auto renamed = journal_rename(names.backup, kept.value(), journal); !renamed) return renamed;
    notes.push_back(fill(bilingual("Die frühere Sicherung von {} wurde als {} aufbewahrt.",
                                      "The earlier backup of {} was kept as {}."),
                            {item.live.native(), kept.value().native()}));
    return {};
}

Step move_live_aside(const SwitchItem& item, const HelperNames& names, bool backup_exists, Journal& journal,
                     std::vector<std::string>& notes) {
    if (item.old_source) {
        if (auto removed = remove_path_checked(names.old); !removed) return removed;
        return journal_rename(item.live, names.old, journal);
    }
    // The live original becomes the backup.
    if (backup_exists) {
        if (auto aside = set_backup_aside(item, names, journal, notes); !aside) return aside;
    }
    auto absent = entry_exists(names.absent);
    if (!absent) return fail(absent.error());
    if (absent.value()) {
        if (auto removed = remove_path_checked(names.absent_old); !removed) return removed;
        if (auto renamed = journal_rename(names.absent, names.absent_old, journal); !renamed) return renamed;
    }
    return journal_rename(item.live, names.backup, journal);
}

Step note_missing_live(const SwitchItem& item, const HelperNames& names, bool backup_exists, bool restore_absent,
                       Journal& journal, std::vector<std::string>& notes) {
    if (item.old_source) {
        if (!restore_absent) notes.push_back(created_note(item.live));
        return {};
    }
    if (backup_exists) {
        notes.push_back(fill(bilingual("{} fehlte (vorhandene Sicherung bleibt erhalten).",
                                          "{} was missing (existing backup kept)."),
                                {item.live.native()}));
        return {};
    }
    auto absent = entry_exists(names.absent);
    if (!absent) return fail(absent.error());
    // A marker that was there before is not the switch's to delete on a rollback.
    if (!absent.value()) {
        journal.push_back({JournalEntry::Kind::Delete, names.absent, {}});
        if (auto written = file_ops().write_file(names.absent, ""); !written)
            return fail(switch_error_for(names.absent, written.error()));
    }
    notes.push_back(created_note(item.live));
    return {};
}

Step stage(const SwitchItem& item, const HelperNames& names, Journal& journal,
           std::map<Id, Fingerprint>& fingerprints) {
    if (auto removed = remove_path_checked(names.staged); !removed) return removed;
    journal.push_back({JournalEntry::Kind::Delete, names.staged, {}});
    const path source = source_path_for(item.live, item.new_source);
    const bool folder = item.kind == TargetKind::Folder;
    // A set version is fingerprinted while it is copied; the original needs no fingerprint.
    if (item.new_source) {
        auto copied = copy_with_fingerprint(source, names.staged, folder);
        if (!copied) return fail(switch_error_for(names.staged, copied.error()));
        fingerprints[item.target_id] = copied.value();
    } else if (auto copied = copy_path(source, names.staged, folder); !copied) {
        return fail(switch_error_for(names.staged, copied.error()));
    }
    // The copy must be on disk before a rename makes it the live content.
    if (auto synced = file_ops().sync_file_system(names.folder); !synced)
        return fail(switch_error_for(names.staged, synced.error()));
    return {};
}

Step sync_renames(const SwitchItem& item, const HelperNames& names) {
    for (const path& folder : {parent_of(item.live), names.folder}) {
        if (auto synced = file_ops().sync_folder(folder); !synced) return fail(switch_error_for(folder, synced.error()));
    }
    return {};
}

Step apply_item(const SwitchItem& item, Journal& journal, SwitchOutcome& outcome) {
    const HelperNames names(item.live);
    auto made = make_folders(names.folder);
    if (!made) return fail(switch_error_for(names.folder, made.error()));
    for (const auto& folder : made.value()) journal.push_back({JournalEntry::Kind::CreatedFolder, folder, {}});

    auto backup = entry_exists(names.backup);
    if (!backup) return fail(backup.error());
    auto absent = type_of(names.absent);
    if (!absent) return fail(absent.error());
    // The original did not exist: going back to it leaves the target missing.
    const bool restore_absent = !item.new_source && !backup.value() && absent.value() == EntryType::File;

    if (!restore_absent) {
        if (auto staged = stage(item, names, journal, outcome.fingerprints); !staged) return staged;
    }
    auto live = entry_exists(item.live);
    if (!live) return fail(live.error());
    auto aside = live.value()
        ? move_live_aside(item, names, backup.value(), journal, outcome.notes)
        : note_missing_live(item, names, backup.value(), restore_absent, journal, outcome.notes);
    if (!aside) return aside;

    if (restore_absent) {
        if (auto removed = remove_path_checked(names.absent_old); !removed) return removed;
        if (auto renamed = journal_rename(names.absent, names.absent_old, journal); !renamed) return renamed;
    } else if (auto renamed = journal_rename(names.staged, item.live, journal); !renamed) {
        return renamed;
    }
    return sync_renames(item, names);
}

void clean_up(const SwitchItem& item) {
    const HelperNames names(item.live);
    for (const path& helper : {names.old, names.backup_old, names.absent_old}) remove_path(helper);
    file_ops().remove_empty_folder(names.folder);
}

}  // namespace

path source_path_for(const path& live, const std::optional<path>& source) {
    return source ? *source : managed_path(live, backup_suffix);
}

Result<SwitchOutcome, SwitchError> switch_files(const std::vector<SwitchItem>& items) {
    using Outcome = Result<SwitchOutcome, SwitchError>;
    std::vector<const SwitchItem*> selected;
    for (const auto& item : items) {
        if (takes_part(item)) selected.push_back(&item);
    }
    for (const SwitchItem* item : selected) {
        if (auto checked = check_item(*item); !checked) return Outcome::failure(checked.error());
    }
    Journal journal;
    SwitchOutcome outcome;
    for (const SwitchItem* item : selected) {
        if (auto applied = apply_item(*item, journal, outcome); !applied)
            return Outcome::failure(with_rollback_failures(applied.error(), roll_back(journal)));
    }
    for (const SwitchItem* item : selected) {
        clean_up(*item);
        outcome.switched.push_back(item->target_id);
    }
    return outcome;
}

}  // namespace quendrel
