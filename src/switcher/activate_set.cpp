/*
 * Switches a program to one of its sets. activate_set looks up the program and the set, then
 * builds one switch item per target, pairing the live set's source with the wanted set's source.
 * It hands these items, with a state change, to switch_and_record, which performs the switch and
 * updates the state. Lookup failures return an error marked as not access denied.
 */
#include "switcher/activate_set.h"

#include <utility>

#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "paths/stored_path.h"

namespace quendrel {
namespace {

// The sources are moved, not copied, out of their lists, which go before the switch begins: a program
// of many targets holds two paths per target in them.
std::vector<SwitchItem> items_of(const Program& program, const State& state, Id set_id, bool reapply) {
    // These are the sources of the set that is live now and of the wanted set, keyed by target id;
    // at() throws if a target has no entry.
    auto live_sources = set_sources(program, active_set_of(state, program));
    auto wanted_sources = set_sources(program, set_id);
    std::vector<SwitchItem> items;
    items.reserve(program.targets.size());
    for (const Target& target : program.targets) {
        items.push_back({expand_path(target.path), std::move(live_sources.at(target.id)),
                         std::move(wanted_sources.at(target.id)), target.id, target.kind, reapply});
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

    // The first set is the Default, and it is recorded as no active set.
    const bool is_default = set == &program->sets.front();
    const StateChange change{program->id, is_default ? std::nullopt : std::optional<Id>(set_id), program->name,
                             set->name};
    return switch_and_record(session, items_of(*program, state, set_id, reapply), programs, change, state,
                             before_placing);
}

}  // namespace quendrel
