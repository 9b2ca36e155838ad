/*
 * Loads the records once when built; learnt records gather under a mutex until take_learned hands
 * all of them over.
 */
#include "switcher/fingerprint_cache.h"

#include <utility>

namespace quendrel {

FingerprintCache::FingerprintCache(const CoreContext& core) : core_(core), records_(load_fingerprint_records(core)) {}

void FingerprintCache::add_learned(RecordsByPath learned) {
    const std::lock_guard lock(learned_mutex_);
    // The first batch is moved in whole; later ones replace entries path by path.
    if (learned_.empty()) {
        learned_ = std::move(learned);
        return;
    }
    for (auto& [path, record] : learned) learned_.insert_or_assign(path, std::move(record));
}

RecordsByPath FingerprintCache::take_learned() {
    const std::lock_guard lock(learned_mutex_);
    return std::exchange(learned_, {});
}

}  // namespace quendrel
