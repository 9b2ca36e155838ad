#pragma once
// Fingerprints of live targets taken with the help of the records the data folder keeps of earlier
// ones, so that a tree is read only where something changed since. The value is always the one a full
// reading gives (fingerprint.h); the records only ever save reading.

#include <filesystem>
#include <optional>

#include "platform/core_context.h"
#include "platform/source_reader.h"
#include "switcher/fingerprint_records.h"
#include "switcher/fnv1a.h"

namespace quendrel {

class RecordedFingerprints {
public:
    // Loads the folder's records; none when its file is missing or unusable.
    explicit RecordedFingerprints(const CoreContext& core);

    // As content_hash(path), and keeps the record of this walk for the next one.
    std::optional<Fingerprint> content_hash(const std::filesystem::path& path);

    // Writes the records back when a walk changed them. A failure only costs reading next time.
    void save() const;

private:
    const CoreContext& core_;
    // One reader for every walk: it keeps the folder of the last path open, which many targets share.
    DirectSourceReader reader_;
    FingerprintRecords records_;
    bool changed_ = false;
};

}  // namespace quendrel
