#include "switcher/journal_check.h"

#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "platform/file_ops.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Checked = Status<std::string>;
using Kind = PlannedStep::Kind;

Checked refuse(std::string reason) { return Checked::failure(std::move(reason)); }

Checked names_foreign(UiLanguage language, const path& p, const std::string& program) {
    return refuse(
        fill(bilingual(language, "es nennt {}, das weder ein Original von „{}“ noch eine seiner Hilfsdateien ist",
                       "it names {}, which is neither an original of “{}” nor one of its helper files"),
             {p.native(), program}));
}

using Entry = StepEntry::Kind;

// The live entry or one of its helpers itself, not a helper kept under a name of its own.
bool is_own(StepEntry entry) {
    return entry.number == 0 && entry.kind != Entry::None && entry.kind != Entry::Version && entry.kind != Entry::Text;
}

// "{helper}-2", "-3", ...: a helper kept under a name of its own instead of being replaced.
bool is_kept_name(StepEntry candidate, Entry helper) {
    return candidate.kind == helper && candidate.number >= 2 && candidate.number <= 999'999'999;
}

bool is(StepEntry entry, Entry kind) { return entry == StepEntry{kind}; }

// The steps a switch plans for one target: staging into its "new" helper, putting a version in place
// (by a swap with the live entry, or a rename where nothing was live), moving what was live aside,
// and keeping leftover or earlier helpers under names of their own.
// The journal's paths were read as the target's entries where they spell one (ItemPlan::named).
class ItemCheck {
public:
    ItemCheck(UiLanguage language, const ItemPlan& item, const std::string& program)
        : language_(language), item_(item), program_(program), paths_(item) {}

    Checked check() const {
        for (const PlannedStep& step : item_.steps) {
            if (auto checked = check_step(step); !checked) return checked;
        }
        return check_new_folders();
    }

private:
    Checked check_step(const PlannedStep& step) const {
        switch (step.kind) {
        case Kind::Copy:
            return is(step.to, Entry::Staged) ? Checked{} : foreign(step.to);
        case Kind::Marker:
            return is(step.to, Entry::Absent) ? Checked{} : foreign(step.to);
        case Kind::Exchange:
            if (is(step.from, Entry::Staged) && is(step.to, Entry::Live)) return {};
            return refuse(fill(bilingual(language_, "es tauscht {} mit {}, was ein Wechsel nie tut",
                                         "it swaps {} with {}, which a switch never does"),
                               {paths_(step.from), paths_(step.to)}));
        case Kind::Rename:
            if (!is_own(step.from)) return foreign(step.from);
            if (renames_as_a_switch_does(step.from.kind, step.to)) return {};
            return refuse(fill(bilingual(language_, "es benennt {} in {} um, was ein Wechsel nie tut",
                                         "it renames {} to {}, which a switch never does"),
                               {paths_(step.from), paths_(step.to)}));
        }
        return {};
    }

    Checked foreign(StepEntry entry) const { return names_foreign(language_, paths_(entry), program_); }

    static bool renames_as_a_switch_does(Entry from, StepEntry to) {
        switch (from) {
        case Entry::Live: return is(to, Entry::Old) || is(to, Entry::Backup) || is_kept_name(to, Entry::Backup);
        // The staged entry goes live, or, once swapped with the live entry, holds that entry, which
        // goes aside.
        case Entry::Staged:
            return is(to, Entry::Live) || is_kept_name(to, Entry::Staged) || is(to, Entry::Old) ||
                   is(to, Entry::Backup) || is_kept_name(to, Entry::Backup);
        case Entry::Backup: return is(to, Entry::BackupOld) || is_kept_name(to, Entry::Backup);
        case Entry::Absent: return is(to, Entry::AbsentOld);
        default: return is_kept_name(to, from);  // a leftover "old", "bakbv.old" or "absent.old"
        }
    }

    // The folders a switch made lead, one below the other, to the target's managed folder.
    Checked check_new_folders() const {
        const auto& folders = item_.new_folders;
        if (folders.empty()) return {};
        if (folders.back() != managed_folder_of(item_.live.text()))
            return names_foreign(language_, folders.back(), program_);
        for (std::size_t i = 0; i + 1 < folders.size(); ++i) {
            if (folders[i] != folders[i + 1].parent_path() || !folders[i].has_relative_path())
                return names_foreign(language_, folders[i], program_);
        }
        return {};
    }

    UiLanguage language_;
    const ItemPlan& item_;
    const std::string& program_;
    EntryPaths paths_;
};

constexpr std::uint32_t owner_write = 0200, others_write = 0002;

// Write permission is lent only to read-only folders of the targets, and given back as it was.
class LoanCheck {
public:
    LoanCheck(PathOps& paths, UiLanguage language, const SwitchJournal& journal)
        : paths_(paths), language_(language), journal_(journal), program_(journal.change.program_name) {
        for (const ItemPlan& item : journal.items) {
            const std::string live = item.live.text();
            folders_.insert(parent_of(live).native());
            folders_.insert(managed_folder_of(live).native());
            if (item.kind == TargetKind::Folder) folder_targets_.insert(live);
        }
    }

    // A folder that could not be looked at leaves the journal for later rather than judged foreign.
    Status<JournalRefusal> check() {
        auto checked = check_loans();
        if (checked) return {};
        return Status<JournalRefusal>::failure({checked.error(), looking_failed_});
    }

private:
    Checked check_loans() {
        for (const LentWrite& lent : journal_.lent.folders) {
            if (!is_target_folder(lent.folder)) return names_foreign(language_, lent.folder, program_);
            if (lent.mode > 07777 || (lent.mode & (owner_write | others_write)) != 0) {
                return refuse(
                    fill(bilingual(language_, "es würde {} die Rechte {} geben", "it would give {} the mode {}"),
                         {lent.folder.native(), std::to_string(lent.mode)}));
            }
        }
        for (const path& copy : journal_.lent.copies) {
            if (!folder_targets_.contains(copy.native())) return names_foreign(language_, copy, program_);
        }
        return {};
    }

    // A target's folder, its managed folder or a folder target; the target's folder may have been
    // written by the path its links lead to. A folder that is gone leads nowhere.
    bool is_target_folder(const path& folder) {
        if (folders_.contains(folder.native()) || folder_targets_.contains(folder.native())) return true;
        if (!resolved_) {
            resolved_.emplace();
            for (const ItemPlan& item : journal_.items) {
                auto real = paths_.resolve_links(parent_of(item.live.text()));
                if (real) {
                    resolved_->insert(real.value().native());
                } else if (real.error().code != ENOENT && real.error().code != ENOTDIR) {
                    looking_failed_ = true;
                }
            }
        }
        return resolved_->contains(folder.native());
    }

    PathOps& paths_;
    UiLanguage language_;
    const SwitchJournal& journal_;
    const std::string& program_;
    std::unordered_set<std::string> folders_, folder_targets_;
    std::optional<std::unordered_set<std::string>> resolved_;
    bool looking_failed_ = false;
};

Status<JournalRefusal> wrong(Checked checked) {
    if (checked) return {};
    return Status<JournalRefusal>::failure({std::move(checked.error()), false});
}

// A path a switch could have had for a target: absolute, in a folder, and ending in a name of an
// entry of that folder, which "." and ".." are not.
bool is_target_path(std::string_view live) {
    const PathSplit split = split_last_name(live);
    return live.starts_with('/') && !split.folder.empty() && !split.name.empty() && split.name != "." &&
           split.name != "..";
}

Checked check_each_item(UiLanguage language, const SwitchJournal& journal) {
    if (journal.items.empty()) return refuse(bilingual(language, "es nennt keine Dateien", "it names no files"));
    const std::string& program = journal.change.program_name;
    std::unordered_set<Id> seen;
    std::unordered_set<std::string> seen_paths;
    for (const ItemPlan& item : journal.items) {
        const std::string live = item.live.text();
        if (!is_target_path(live) || is_in_managed_folder(live)) return names_foreign(language, live, program);
        if (!seen.insert(item.target_id).second || !seen_paths.insert(live).second)
            return refuse(fill(bilingual(language, "es nennt {} zweimal", "it names {} twice"), {live}));
        if (auto checked = ItemCheck(language, item, program).check(); !checked) return checked;
    }
    return {};
}

}  // namespace

Status<JournalRefusal> check_journal(PathOps& paths, UiLanguage language, const SwitchJournal& journal,
                                     std::optional<Id> only_program) {
    if (only_program && *only_program != journal.change.program)
        return wrong(refuse(bilingual(language, "es gehört zu einem anderen Programm", "it belongs to another program")));
    if (auto checked = check_each_item(language, journal); !checked) return wrong(checked);
    return LoanCheck(paths, language, journal).check();
}

}  // namespace quendrel
