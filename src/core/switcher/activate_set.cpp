/*
 * Turns the choice of one set of a program into switch items, one per target, each pairing the
 * target's live path, the version now live under the state's active set and the version the chosen
 * set wants, and hands them with a state change to switch_and_record. An unknown program or set id
 * fails before any item is built.
 */
#include "switcher/activate_set.h"

#include <utility>

#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "paths/stored_path.h"

namespace quendrel {
namespace {

// Straight from the versions as stored, each path expanded once into the item's own text: a program
// of many targets is switched without a second copy of its paths. The live paths and the wanted
// versions are held split, sharing their folders' text.
std::vector<SwitchItem> items_of(const UserFolders& user, const Program& program, const State& state, Id set_id,
                                 bool reapply) {
    // Both lists are indexed like program.targets, as the loop takes entry i for target i; an
    // entry may be null where a set has no version for that target, and the lambdas then give
    // nullopt.
    const auto live_versions = set_versions(program, active_set_of(state, program));
    const auto wanted_versions = set_versions(program, set_id);
    const auto expanded = [&user](const Alternative* version) {
        return version ? std::optional(expand_path_text(user, version->path)) : std::nullopt;
    };
    // Two separate pools: the live target paths share folder text only among themselves, and the
    // wanted version paths only among theirs.
    SharedFolders live_folders, version_folders;
    const auto wanted = [&user, &version_folders](const Alternative* version) {
        return version ? std::optional(version_folders.split(expand_path_text(user, version->path))) : std::nullopt;
    };
    std::vector<SwitchItem> items;
    items.reserve(program.targets.size());
    for (std::size_t i = 0; i < program.targets.size(); ++i) {
        const Target& target = program.targets[i];
        items.push_back({live_folders.split(expand_path_text(user, target.path)), expanded(live_versions[i]),
                         wanted(wanted_versions[i]), target.id, target.kind, reapply});
    }
    return items;
}

}  // namespace

Result<SwitchOutcome, SwitchError> activate_set(const SwitchSession& session, const std::vector<Program>& programs,
                                               State& state, Id program_id, Id set_id, bool reapply,
                                               const BeforePlacing& before_placing) {
    using Outcome = Result<SwitchOutcome, SwitchError>;
    const Program* program = find_by_id(programs, program_id);
    if (program == nullptr)
        return Outcome::failure(
            {bilingual(session.core().language(), "Programm nicht gefunden.", "Program not found."), false});
    const ConfigSet* set = find_by_id(program->sets, set_id);
    if (set == nullptr)
        return Outcome::failure(
            {bilingual(session.core().language(), "Configset nicht gefunden.", "Config set not found."), false});

    // The default set is recorded as no set id (nullopt); any other set records its own id.
    const bool is_default = is_default_set(*program, set_id);
    const StateChange change{program->id, is_default ? std::nullopt : std::optional<Id>(set_id), program->name,
                             set->name};
    // items_of reads the active set from `state` here, so the live versions are those from before
    // switch_and_record may change the state.
    return switch_and_record(session, items_of(session.core().folders, *program, state, set_id, reapply), programs, change, state,
                             before_placing);
}

}  // namespace quendrel
