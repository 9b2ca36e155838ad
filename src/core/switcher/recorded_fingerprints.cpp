/*
 * Takes content fingerprints of paths by walking each one, guided by the record this object
 * learned earlier or, failing that, the cache's record. A record that tells_more accepts is kept
 * in learned_, and save() passes the kept records on: to the shared cache when one was given,
 * otherwise through save_fingerprint_records.
 */
#include "switcher/recorded_fingerprints.h"

#include <cerrno>
#include <utility>

#include "switcher/walk_fingerprint.h"

namespace quendrel {

RecordedFingerprints::RecordedFingerprints(const CoreContext& core, std::shared_ptr<FingerprintCache> switch_records)
    : core_(core),
      reader_(core.files),
      own_cache_(switch_records == nullptr),
      cache_(own_cache_ ? std::make_shared<FingerprintCache>(core) : std::move(switch_records)) {}

IoResult<std::optional<Fingerprint>> RecordedFingerprints::content_hash(const std::filesystem::path& path) {
    using Taken = IoResult<std::optional<Fingerprint>>;
    const std::int64_t taken_ns = core_.clock.record_time_ns();  // before the walk looks at any entry
    auto walk = reader_.walk(path);
    if (!walk) {
        const int code = walk.error().code;
        // A path that is missing, or has a non-folder on its way, has no fingerprint rather than a
        // failure.
        if (code == ENOENT || code == ENOTDIR) return Taken(std::nullopt);
        return Taken::failure(walk.error());
    }
    const std::string& key = path.native();
    const auto learned = learned_.find(key);
    // learned_ comes first, so a second walk of the same path here builds on this object's last
    // walk.
    const std::optional<RecordView> earlier =
        learned != learned_.end() ? learned->second.view() : cache_->records().find(key);
    auto taken = walk_fingerprint(core_.files, *walk.value(), earlier, taken_ns);
    if (!taken) return Taken::failure(taken.error());
    if (tells_more(taken.value().record, earlier)) learned_.insert_or_assign(key, std::move(taken.value().record));
    return Taken(taken.value().value);
}

void RecordedFingerprints::save() {
    if (learned_.empty()) return;
    if (!own_cache_) {
        // std::exchange empties learned_, so a second save hands nothing over twice.
        cache_->add_learned(std::exchange(learned_, {}));
        return;
    }
    (void)save_fingerprint_records(core_, cache_->records(), newer_records(learned_), {});
}

}  // namespace quendrel
