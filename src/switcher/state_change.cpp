#include "switcher/state_change.h"

namespace quendrel {

void record_active_set(State& state, const StateChange& change) {
    if (change.active_set) {
        state.active[change.program] = *change.active_set;
    } else {
        state.active.erase(change.program);
    }
}

}  // namespace quendrel
