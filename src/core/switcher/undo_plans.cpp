#include "switcher/undo_plans.h"

#include <algorithm>
#include <cerrno>

#include "base/text_format.h"
#include "base/ui_language.h"
#include "paths/io_error.h"
#include "platform/file_ops.h"
#include "switcher/file_systems.h"
#include "switcher/file_tree.h"
#include "switcher/lent_write.h"
#include "switcher/plan_progress.h"
#include "switcher/switch_error.h"

namespace quendrel {
namespace {

using Kind = PlannedStep::Kind;

// What became of a copy that may have been live, once it is back at its staged name.
enum class Copy { Gone, Unchanged, Kept, Failed };

class PlanUndo {
public:
    PlanUndo(const ItemPlan& plan, const TargetFolders& folders, std::int64_t begun_ns, UndoneSteps& undone)
        : plan_(plan), paths_(plan), folders_(folders), begun_ns_(begun_ns), undone_(undone) {}

    // Takes back the steps from `done` down to `end`, newest first. A step that cannot be taken back
    // ends the undo of the plan: the older steps would act on entries that are not where they expect
    // them (after a failed swap back, the staged name holds the entry that was live).
    bool take_back(std::size_t done, std::size_t end) {
        for (std::size_t i = std::min(done, plan_.steps.size()); i-- > end;) {
            if (!take_back(plan_.steps[i])) return false;
        }
        return true;
    }

    // Innermost first, each once empty. One that holds something now (what someone put there
    // meanwhile) stays, and so does what is no folder now: that is never lost. The first that cannot
    // be removed for another reason ends it, so that the folders above it stay too.
    void remove_new_folders() {
        for (auto folder = plan_.new_folders.end(); folder != plan_.new_folders.begin();) {
            --folder;
            auto removed = folders_.remove_empty_folder(folder->native());
            const int code = removed ? 0 : removed.error().code;
            const bool stays = code == ENOTEMPTY || code == EEXIST || code == ENOENT || code == ENOTDIR;
            if (!stays && !done(removed)) return;
        }
    }

    // The copy of a read-only folder is moved out of place only with write permission of its own, and
    // is read-only again once it is back at its staged name. Where it is after `steps` steps.
    bool set_copy_writable(std::size_t steps, bool writable, const WriteLoans& loans) {
        const auto at = copy_after(plan_, steps);
        return !at || done(quendrel::set_copy_writable(plan_, paths_(*at), writable, loans, folders_));
    }

    // The copy back at `copy`, its staged name, compared with what the switch made.
    Copy look_at_copy(const std::string& copy) {
        auto where = folders_.locate(copy);
        if (!where) {
            const bool gone = where.error().code == ENOENT || done(IoStatus::failure(where.error()));
            return gone ? Copy::Gone : Copy::Failed;
        }
        auto info = folders_.ops().entry_info(*where.value().folder, where.value().name);
        if (!info) return names_nothing(info.error()) || done(IoStatus::failure(info.error())) ? Copy::Gone : Copy::Failed;
        if (info.value().type == EntryType::Missing) return Copy::Gone;
        const auto holds = holds_copy(plan_, where.value(), folders_);
        if (!holds) {
            undone_.failures.push_back(unread_copy(folders_.language(), plan_.live.text(), holds.error()).message);
            return Copy::Failed;
        }
        if (holds.value()) return Copy::Unchanged;
        return keep_changed_copy(copy) ? Copy::Kept : Copy::Failed;
    }

private:
    bool take_back(const PlannedStep& step) {
        switch (step.kind) {
        case Kind::Rename: return done(folders_.rename(paths_(step.to), paths_(step.from)));
        case Kind::Exchange: return done(folders_.exchange(paths_(step.from), paths_(step.to)));
        case Kind::Marker:
        case Kind::Copy: return remove(paths_(step.to), made_proof(plan_, step.to, begun_ns_));
        }
        return true;
    }

    // A missing entry, one in a folder that is missing, or one whose name is too long to be made, holds
    // nothing to remove. Another entry at the name than the one made is not the plan's: it stays, and
    // with it the undo of that step is done.
    bool remove(const std::string& path, const MadeProof& proof) {
        auto where = folders_.locate(path);
        if (!where) return where.error().code == ENOENT || done(IoStatus::failure(where.error()));
        auto removed = remove_made_entry(folders_.ops(), *where.value().folder, where.value().name, proof);
        if (!removed) return names_nothing(removed.error()) || done(IoStatus::failure(removed.error()));
        if (removed.value()) undone_.notes.push_back(left_as_it_is_text(folders_.language(), *removed.value()));
        return true;
    }

    // What a program wrote to the copy while it was live is not the switch's to delete: it is kept under
    // a name of its own beside the copy's, and the user is told where.
    bool keep_changed_copy(const std::string& copy) {
        auto number = unused_helper_number(folders_, copy);
        if (!number) {
            undone_.failures.push_back(number.error().message);
            return false;
        }
        const std::string kept = copy + "-" + std::to_string(number.value());
        if (!done(folders_.rename(copy, kept))) return false;
        undone_.notes.push_back(fill(bilingual(folders_.language(),
                                               "{} wurde geändert, nachdem der Wechsel es eingesetzt hatte; die "
                                               "geänderte Fassung wurde als {} aufbewahrt.",
                                               "{} was changed after the switch put it in place; the changed "
                                               "version was kept as {}."),
                                     {plan_.live.text(), kept}));
        return true;
    }

    // A failure is told by the target it leaves unlike before: the journal kept names its helpers.
    bool done(const IoStatus& status) {
        if (!status)
            undone_.failures.push_back(plan_.live.text() + ": " + io_error_text(folders_.language(), status.error()));
        return status.ok();
    }

    const ItemPlan& plan_;
    const EntryPaths paths_;
    const TargetFolders& folders_;
    std::int64_t begun_ns_;
    UndoneSteps& undone_;
};

std::size_t copy_step(const ItemPlan& plan) {
    return static_cast<std::size_t>(std::ranges::find(plan.steps, Kind::Copy, &PlannedStep::kind) - plan.steps.begin());
}

// Makes the steps taken back so far durable where the plans' copies are: a journal that forgets a
// copy's identity must never outlast the renames that brought the copy back to its staged name, or a
// power cut leaves the copy live with nothing to tell it by.
Status<SwitchError> make_taken_back_durable(const std::vector<ItemPlan>& plans, const TargetFolders& folders) {
    auto file_systems = file_systems_of(plans, folders);
    if (!file_systems) return Status<SwitchError>::failure(file_systems.error());
    return flush_file_systems(file_systems.value(), folders);
}

bool may_have_been_live(const ItemPlan& plan, std::size_t begun, UndoOf undo_of) {
    if (undo_of == UndoOf::InterruptedSwitch) return copy_identified(plan);
    return begun > placing_step(plan);
}

}  // namespace

UndoneSteps undo_plans(std::vector<ItemPlan>& plans, const std::vector<std::size_t>& begun,
                       const TargetFolders& folders, const WriteLoans& loans, UndoOf undo_of, std::int64_t begun_ns,
                       const RecordPlans& record) {
    UndoneSteps undone;
    // First each copy that may have been live goes back to its staged name, where it is compared: a
    // removal of it is only ever begun on a copy found unchanged. The rest of those plans follows.
    std::vector<bool> rest_to_take_back(plans.size(), false);
    std::vector<ItemPlan> to_record;
    for (std::size_t i = plans.size(); i-- > 0;) {
        ItemPlan& plan = plans[i];
        const std::size_t copy = copy_step(plan);
        const bool copy_to_check = copy < begun[i] && may_have_been_live(plan, begun[i], undo_of);
        PlanUndo undo(plan, folders, begun_ns, undone);
        if (copy_to_check && !undo.set_copy_writable(begun[i], true, loans)) continue;
        if (!undo.take_back(begun[i], copy_to_check ? copy + 1 : 0)) continue;
        if (!copy_to_check) {
            undo.remove_new_folders();
            continue;
        }
        if (!undo.set_copy_writable(copy + 1, false, loans)) continue;
        const Copy found = undo.look_at_copy(plan.path(plan.steps[copy].to));
        rest_to_take_back[i] = found != Copy::Failed;
        // A folder's removal takes many steps: once it is begun, what is left is no longer to be compared,
        // but still told by its identity from whatever else is put at its name.
        if (found == Copy::Unchanged && plan.kind == TargetKind::Folder) {
            plan.saw(plan.steps[copy].to, plan.staged_identity);
            plan.staged_identity = {};
            to_record.push_back(plan);
        }
    }
    if (!to_record.empty() && record) {
        auto recorded = make_taken_back_durable(to_record, folders);
        if (recorded) recorded = record();
        if (!recorded) {
            undone.failures.push_back(recorded.error().message);
            return undone;
        }
    }
    for (std::size_t i = plans.size(); i-- > 0;) {
        if (!rest_to_take_back[i]) continue;
        PlanUndo undo(plans[i], folders, begun_ns, undone);
        if (undo.take_back(copy_step(plans[i]) + 1, 0)) undo.remove_new_folders();
    }
    return undone;
}

SwitchError with_rollback_failures(UiLanguage language, SwitchError error, const UndoneSteps& undone) {
    // What is left behind, or kept where the user did not expect it, is no quiet Cancel.
    if (!undone.failures.empty() || !undone.notes.empty()) error.cancelled = false;
    if (!undone.failures.empty()) {
        error.message += bilingual(language, "\n\nRückgängig machen unvollständig:\n", "\n\nRollback incomplete:\n");
        for (std::size_t i = 0; i < undone.failures.size(); ++i) {
            if (i > 0) error.message += '\n';
            error.message += undone.failures[i];
        }
    }
    for (const std::string& note : undone.notes) error.message += "\n\n" + note;
    return error;
}

}  // namespace quendrel
