#pragma once
// Fingerprints of live targets taken with the help of the records the data folder keeps of earlier
// ones, so that a tree is read only where something changed since. The value is always the one a full
// reading gives (fingerprint.h); the records only ever save reading.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core_context.h"
#include "platform/source_reader.h"
#include "switcher/fingerprint_cache.h"
#include "switcher/fnv1a.h"

namespace quendrel {

class RecordedFingerprints {
public:
    // With the records of a switch (fingerprint_cache.h), or, when none is given, those of the
    // folder's file read for this alone.
    explicit RecordedFingerprints(const CoreContext& core, std::shared_ptr<FingerprintCache> switch_records = nullptr);

    // As content_hash(path), and keeps the record of this walk for the next one. Nothing when nothing is
    // there; the failure when what is there cannot be read (or is neither a file nor a folder).
    IoResult<std::optional<Fingerprint>> content_hash(const std::filesystem::path& path);

    // The data folder's records as they were read, before any walk here learnt more.
    const FingerprintRecords& records() const { return cache_->records(); }

    // Hands the records the walks changed to the switch, or, read for this alone, writes them back.
    // A failure only costs reading next time.
    void save();

private:
    const CoreContext& core_;
    // One reader for every walk: it keeps the folder of the last path open, which many targets share.
    DirectSourceReader reader_;
    bool own_cache_;  // read for this alone
    std::shared_ptr<FingerprintCache> cache_;
    RecordsByPath learned_;  // the records of walks that tell more than what was read
};

}  // namespace quendrel
