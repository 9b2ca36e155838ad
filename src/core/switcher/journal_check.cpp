#include "switcher/journal_check.h"

#include <cerrno>
#include <unordered_set>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/config_file.h"
#include "model/find_by_id.h"
#include "model/record_checks.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "platform/file_ops.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Checked = Status<std::string>;
using Kind = PlannedStep::Kind;

Checked refuse(std::string reason) { return Checked::failure(std::move(reason)); }

Checked names_foreign(UiLanguage language, const path& p, const Program& program) {
    return refuse(
        fill(bilingual(language, "es nennt {}, das weder ein Original von „{}“ noch eine seiner Hilfsdateien ist",
                       "it names {}, which is neither an original of “{}” nor one of its helper files"),
             {p.native(), program.name}));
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
    ItemCheck(UiLanguage language, const ItemPlan& item, const Program& program)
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
    const Program& program_;
    EntryPaths paths_;
};

constexpr std::uint32_t owner_write = 0200, others_write = 0002;

// Write permission is lent only to read-only folders of the targets, and given back as it was.
class LoanCheck {
public:
    LoanCheck(PathOps& paths, UiLanguage language, const SwitchJournal& journal, const Program& program)
        : paths_(paths), language_(language), journal_(journal), program_(program) {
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
    const Program& program_;
    std::unordered_set<std::string> folders_, folder_targets_;
    std::optional<std::unordered_set<std::string>> resolved_;
    bool looking_failed_ = false;
};

Status<JournalRefusal> wrong(Checked checked) {
    if (checked) return {};
    return Status<JournalRefusal>::failure({std::move(checked.error()), false});
}

Checked check_each_item(UiLanguage language, const UserFolders& user, const SwitchJournal& journal,
                        const Program& program) {
    if (journal.items.empty()) return refuse(bilingual(language, "es nennt keine Dateien", "it names no files"));
    std::unordered_set<Id> seen;
    for (const ItemPlan& item : journal.items) {
        const Target* target = find_by_id(program.targets, item.target_id);
        const std::string live = item.live.text();
        if (target == nullptr || live != expand_path(user, target->path) || item.kind != target->kind)
            return names_foreign(language, live, program);
        if (!seen.insert(item.target_id).second)
            return refuse(fill(bilingual(language, "es nennt {} zweimal", "it names {} twice"), {live}));
        if (auto checked = ItemCheck(language, item, program).check(); !checked) return checked;
    }
    return {};
}

}  // namespace

Status<JournalRefusal> check_journal(PathOps& paths, UiLanguage language, const UserFolders& user,
                                     const SwitchJournal& journal, const std::vector<Program>& programs,
                                     std::optional<Id> only_program) {
    if (only_program && *only_program != journal.change.program)
        return wrong(refuse(bilingual(language, "es gehört zu einem anderen Programm", "it belongs to another program")));
    const Program* program = find_by_id(programs, journal.change.program);
    if (program == nullptr) {
        return wrong(refuse(bilingual(language, "es gehört zu einem Programm, das config.json nicht hat",
                                      "it belongs to a program that config.json does not have")));
    }
    // The fault is config.json's, which the user may mend: the journal waits for it.
    if (switch_refusal(language, config_file_name, programs, program->id)) {  // its own wording follows
        return Status<JournalRefusal>::failure(
            {fill(bilingual(language,
                            "config.json enthält für „{}“ Einträge, auf die sich ein Wechsel nicht verlassen kann",
                            "config.json has entries for “{}” that a switch cannot rely on"),
                  {program->name}),
             true});
    }
    if (auto checked = check_each_item(language, user, journal, *program); !checked) return wrong(checked);
    return LoanCheck(paths, language, journal, *program).check();
}

}  // namespace quendrel
