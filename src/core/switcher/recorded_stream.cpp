/*
 * Hashes a walk's stream while following an earlier record. While on the record, known_ is the
 * running hash and vouched files go unread. At the first file the record does not hold, or that
 * hashes differently, the stream leaves the record and rest_ hashes everything after it, keeping
 * marks that value() turns into hashes. Each file takes begin_file, then content() when needed,
 * then end_file; value() must come before record().
 */
#include "switcher/recorded_stream.h"

namespace quendrel {

// A record said to be taken after this walk began is not what it says: it vouches for nothing.
RecordedStream::RecordedStream(std::optional<RecordView> earlier, std::int64_t taken_ns)
    : earlier_(earlier && earlier->taken_ns <= taken_ns ? earlier : std::nullopt), taken_ns_(taken_ns) {
    if (earlier_) {
        on_record_ = true;
        next_ = earlier_->entries.begin();
    } else {
        rest_ = std::make_unique<HashStream>();
    }
}

void RecordedStream::write(std::string_view bytes) {
    if (on_record_)
        known_.feed(bytes);
    else
        rest_->write(bytes);
}

bool RecordedStream::begin_file(const EntryStamp& stamp) {
    Seen& seen = seen_.emplace_back();
    seen.stamp = stamp;
    file_recorded_ = false;
    // Off the record, before and after hold mark indexes into rest_ until value() resolves them.
    if (!on_record_) {
        seen.before = rest_->mark();
        seen.before_marked = true;
        return false;
    }
    seen.before = known_.value();
    // A recorded entry counts only if the hash before it matches the current one; otherwise the
    // stream leaves the record at this file's start.
    if (const RecordedEntry* recorded = next_recorded()) {
        file_recorded_ = vouches_for(*recorded, earlier_->taken_ns, stamp);
        return file_recorded_;
    }
    leave_record(seen.before);
    return false;
}

ByteSink& RecordedStream::content() {
    // A caller that reads a vouched file after all gets its read hash, not the recorded one.
    file_recorded_ = false;
    if (!on_record_) return *rest_;
    // Seeded with the hash so far, its value is comparable to recorded.after.
    reading_ = std::make_unique<HashStream>(known_.value());
    return *reading_;
}

void RecordedStream::end_file() {
    Seen& seen = seen_.back();
    if (!on_record_) {
        seen.after = rest_->mark();
        seen.after_marked = true;
        return;
    }
    const RecordedEntry& recorded = *next_;
    if (file_recorded_) {
        seen.after = recorded.after;
    } else {
        // Without content(), the file added no bytes, so the hash is unchanged.
        seen.after = reading_ ? reading_->value() : known_.value();
        reading_.reset();
    }
    // A file that reads as it did keeps the stream on the record: touched, or its mode changed.
    if (seen.after == recorded.after)
        follow_record(seen.after);
    else
        leave_record(seen.after);
}

Fingerprint RecordedStream::value() {
    if (on_record_) return known_.value();
    const Fingerprint value = rest_->value();
    const auto& marks = rest_->marks();
    for (Seen& seen : seen_) {
        // The flags are cleared, so a later value() does not index the marks again.
        if (seen.before_marked) seen.before = marks[seen.before];
        if (seen.after_marked) seen.after = marks[seen.after];
        seen.before_marked = seen.after_marked = false;
    }
    return value;
}

void RecordedStream::copied(const EntryStamp& copy) { seen_.back().copy = copy; }

FingerprintRecord RecordedStream::record() const { return record_of(taken_ns_, false); }

// Time zero vouches for nothing until the copier sets the time.
FingerprintRecord RecordedStream::copy_record() const { return record_of(0, true); }

const RecordedEntry* RecordedStream::next_recorded() const {
    if (next_ == earlier_->entries.end()) return nullptr;
    const RecordedEntry& recorded = *next_;
    return recorded.before == known_.value() ? &recorded : nullptr;
}

void RecordedStream::follow_record(Fingerprint at) {
    // at equals recorded.after here, so the chain goes on from the recorded point.
    known_ = Fnv1a(at);
    ++next_;
}

void RecordedStream::leave_record(Fingerprint at) {
    on_record_ = false;
    // rest_ is seeded with at, so the one FNV-1a chain carries on.
    rest_ = std::make_unique<HashStream>(at);
}

FingerprintRecord RecordedStream::record_of(std::int64_t taken_ns, bool copies) const {
    FingerprintRecord record{taken_ns, {}};
    record.entries.reserve(seen_.size());
    for (const Seen& seen : seen_) record.entries.push_back({copies ? seen.copy : seen.stamp, seen.before, seen.after});
    return record;
}

}  // namespace quendrel
