#pragma once
// The fingerprint's stream taken with the help of an earlier record of the same tree, and making the
// record of this one as it goes. A walk writes the markers, names and link texts, and asks at each
// file whether the record vouches for its content; only what it does not vouch for is read.
//
// FNV-1a is one chain over the whole stream, so a record can stand in for a file's content only while
// the stream up to that file is known to hash as recorded: the stream follows the record ("on the
// record") from its start until the first entry that is not where the record has it or does not hash
// as it did, and is read and hashed in full from there on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_ops.h"
#include "switcher/fingerprint_record.h"
#include "switcher/fnv1a.h"
#include "switcher/hash_stream.h"

namespace quendrel {

class RecordedStream {
public:
    // `earlier` may be none (nothing recorded); what it views must outlive the stream. `taken_ns` is
    // the time read before the walk looks at its first entry.
    RecordedStream(std::optional<RecordView> earlier, std::int64_t taken_ns);
    RecordedStream(const RecordedStream&) = delete;
    RecordedStream& operator=(const RecordedStream&) = delete;

    // The stream's markers, names and link texts.
    void write(std::string_view bytes);

    // A regular file, its marker written, as it is now: true when the record vouches for its content.
    // Then nothing of it need be read; otherwise its bytes go to content(), then end_file. A caller
    // that finds the file changed after all (a copy that saw it change) may still read it.
    bool begin_file(const EntryStamp& stamp);
    ByteSink& content();
    void end_file();
    // A stream that is copied: the copy of the file just ended, as the copy left it.
    void copied(const EntryStamp& copy);

    // The fingerprint of everything written.
    Fingerprint value();
    // After value(): the record of the tree walked, and of the copy made as it went. The copy's record
    // vouches for nothing until its time is set: a time read after everything the copier did to it.
    FingerprintRecord record() const;
    FingerprintRecord copy_record() const;

private:
    struct Seen {
        EntryStamp stamp, copy;
        std::uint64_t before = 0, after = 0;  // hashes, or marks of rest_ until value()
        bool before_marked = false, after_marked = false;
    };

    const RecordedEntry* next_recorded() const;
    void leave_record(Fingerprint at);
    void follow_record(Fingerprint at);
    FingerprintRecord record_of(std::int64_t taken_ns, bool copies) const;

    std::optional<RecordView> earlier_;
    std::int64_t taken_ns_;
    RecordedEntries::iterator next_;  // the recorded entry the stream meets next while on the record
    bool on_record_ = false;
    Fnv1a known_;                // on the record: the hash of the stream so far
    bool file_recorded_ = false;  // begin_file's answer for the file under way
    std::unique_ptr<HashStream> reading_;  // on the record: the file under way, read to see how it hashes
    std::unique_ptr<HashStream> rest_;     // off the record: everything from where it left
    std::vector<Seen> seen_;
};

}  // namespace quendrel
