#include "switcher/fingerprint_records.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>

#include "model/safe_write.h"
#include "switcher/fnv1a.h"

namespace quendrel {
namespace {

// Lines of words: a first line naming the format, per record "r taken count path", per file of it
// "f device inode size modified changed before after", and last "sum" with the FNV-1a of every byte
// before it. A path is any bytes, so it goes as hex digits after an "x".
constexpr std::string_view header = "quendrel fingerprints 1\n";

void put_hex(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    out += " x";
    std::size_t at = out.size();
    out.resize(at + 2 * bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out[at++] = digits[byte >> 4];
        out[at++] = digits[byte & 15];
    }
}

template <class Number>
void put_number(std::string& out, Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out += ' ';
    out += std::string_view(digits, static_cast<std::size_t>(end - digits));
}

void put_entry(std::string& out, const RecordedEntry& entry) {
    out += 'f';
    put_number(out, entry.stamp.device);
    put_number(out, entry.stamp.inode);
    put_number(out, entry.stamp.size);
    put_number(out, entry.stamp.modified_ns);
    put_number(out, entry.stamp.changed_ns);
    put_number(out, entry.before);
    put_number(out, entry.after);
    out += '\n';
}

// A hex digit's value, either case; -1 for any other byte.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() const { return text_.empty(); }

    std::string_view word() {
        // By hand: find_first_of looks up every byte of the text in the set by a call of its own.
        std::size_t end = 0;
        while (end < text_.size() && text_[end] != ' ' && text_[end] != '\n') ++end;
        if (end == text_.size() || end == 0) return fail();
        const std::string_view word = text_.substr(0, end);
        text_.remove_prefix(text_[end] == ' ' ? end + 1 : end);
        return word;
    }

    // A word that is a number, read in one pass: digits up to the space or the line's end.
    template <class Number>
    Number number() {
        Number value{};
        const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
        const auto length = static_cast<std::size_t>(end - text_.data());
        if (error != std::errc{} || length == text_.size() || (text_[length] != ' ' && text_[length] != '\n')) {
            fail();
            return value;
        }
        text_.remove_prefix(text_[length] == ' ' ? length + 1 : length);
        return value;
    }

    // The bytes of a word of hex digits, added to `bytes`.
    void hex(std::string& bytes) {
        const std::string_view digits = word();
        if (digits.empty() || digits[0] != 'x' || digits.size() % 2 != 1) {
            fail();
            return;
        }
        std::size_t at = bytes.size();
        bytes.resize(at + digits.size() / 2);
        for (std::size_t i = 1; i + 1 < digits.size(); i += 2) {
            const int high = hex_digit(digits[i]), low = hex_digit(digits[i + 1]);
            if (high < 0 || low < 0) fail();
            bytes[at++] = static_cast<char>(high * 16 + low);
        }
    }

    void end_line() {
        if (text_.empty() || text_[0] != '\n') fail();
        text_.remove_prefix(text_.empty() ? 0 : 1);
    }

    bool ok() const { return ok_; }
    void refuse() { fail(); }

private:
    std::string_view fail() {
        ok_ = false;
        text_ = {};
        return {};
    }

    std::string_view text_;
    bool ok_ = true;
};

RecordedEntry read_entry(Reader& in) {
    RecordedEntry entry;
    if (in.word() != "f") in.refuse();
    entry.stamp.device = in.number<std::uint64_t>();
    entry.stamp.inode = in.number<std::uint64_t>();
    entry.stamp.size = in.number<std::uint64_t>();
    entry.stamp.modified_ns = in.number<std::int64_t>();
    entry.stamp.changed_ns = in.number<std::int64_t>();
    entry.before = in.number<Fingerprint>();
    entry.after = in.number<Fingerprint>();
    in.end_line();
    return entry;
}

std::string checksum_line(const Fnv1a& sum) { return "sum " + std::to_string(sum.value()) + "\n"; }

void put_record(std::string& out, std::string_view path, RecordView record, std::int64_t taken_ns) {
    out += 'r';
    put_number(out, taken_ns);
    put_number(out, record.entries.size());
    put_hex(out, path);
    out += '\n';
    for (const RecordedEntry& entry : record.entries) put_entry(out, entry);
}

// Records that a search may have to go through one by one after finding their block.
constexpr std::size_t block_size = 16;

// How many bytes the two begin with alike.
std::size_t shared_bytes(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
}

// Sorts the list by path, keeping of each path only the element that came last, as a map would have
// it had each taken the place of the one before.
template <class T, class PathOf>
void sort_keeping_last(std::vector<T>& list, PathOf path_of) {
    const auto path_less = [&path_of](const T& a, const T& b) {
        return std::invoke(path_of, a) < std::invoke(path_of, b);
    };
    // What this program wrote is in order, each path once.
    if (std::adjacent_find(list.begin(), list.end(), std::not_fn(path_less)) == list.end()) return;
    std::stable_sort(list.begin(), list.end(), path_less);
    // unique keeps the first of each run, so it runs from the back.
    const auto same_path = [&path_of](const T& a, const T& b) {
        return std::invoke(path_of, a) == std::invoke(path_of, b);
    };
    const auto kept = std::unique(list.rbegin(), list.rend(), same_path);
    list.erase(list.begin(), kept.base());
}

// The file's text made piece by piece as it is written, each piece the lines of some records, the
// sum last: the text of many targets' records runs to megabytes, and is never held whole. The records
// and the newer ones are both in path order, and are merged as they are written.
class RecordsText final : public ByteSource {
public:
    RecordsText(const FingerprintRecords& records, const NewerRecords& newer, const KeepsRecord& keep)
        : kept_(records), newer_(newer), keep_(keep) {
        piece_.reserve(piece_size + 256);
    }

    std::string_view next() override {
        piece_.clear();
        if (!begun_) piece_ += header;
        begun_ = true;
        while (piece_.size() < piece_size && put_next()) {
        }
        if (!piece_.empty()) {
            sum_.feed(piece_);
            return piece_;
        }
        if (summed_) return {};
        summed_ = true;
        piece_ = checksum_line(sum_);
        return piece_;
    }

private:
    static constexpr std::size_t piece_size = std::size_t{1} << 16;

    // Puts the record of the next path, the newer one where there is one; false when none is left.
    bool put_next() {
        const bool kept_left = !kept_.at_end();
        const bool newer_left = next_newer_ < newer_.size();
        if (!kept_left && !newer_left) return false;
        if (newer_left && (!kept_left || newer_[next_newer_].path <= kept_.path())) {
            const NewerRecord& newer = newer_[next_newer_++];
            if (kept_left && newer.path == kept_.path()) kept_.next();
            if (newer.record != nullptr)
                put_kept(newer.path, newer.record->view(), newer.taken_ns.value_or(newer.record->taken_ns));
            return true;
        }
        const RecordView record = kept_.record();
        put_kept(kept_.path(), record, record.taken_ns);
        kept_.next();
        return true;
    }

    void put_kept(std::string_view path, RecordView record, std::int64_t taken_ns) {
        if (!keep_ || keep_(path)) put_record(piece_, path, record, taken_ns);
    }

    FingerprintRecords::InPathOrder kept_;
    const NewerRecords& newer_;
    const KeepsRecord& keep_;
    std::size_t next_newer_ = 0;
    std::string piece_;
    Fnv1a sum_;
    bool begun_ = false;
    bool summed_ = false;
};

// Takes the file's text line by line as it comes, in pieces of any size, summing and parsing on the
// way straight into the records' blocks: only the records are held, never the whole text beside them.
// Nothing is answered unless the text is whole, its last line the sum of every byte before it.
class RecordsParser {
public:
    void feed(std::string_view piece) {
        while (ok_ && !piece.empty()) {
            const std::size_t end = piece.find('\n');
            if (end == std::string_view::npos) {
                partial_.append(piece);
                return;
            }
            const std::string_view line = piece.substr(0, end + 1);
            piece.remove_prefix(end + 1);
            if (partial_.empty()) {
                take_line(line);
            } else {
                partial_.append(line);
                take_line(partial_);
                partial_.clear();
            }
        }
    }

    std::optional<FingerprintRecords> finish() {
        if (!ok_ || !summed_ || !partial_.empty()) return std::nullopt;
        // The list grew by doubling while read, and serves the whole switch: the room never filled,
        // up to half of it, is given back.
        entries_.shrink_to_fit();
        return FingerprintRecords(paths_, std::move(entries_), std::move(slots_));
    }

private:
    void take_line(std::string_view line) {
        if (summed_) return fail();  // the sum is the last line
        if (!header_seen_) {
            if (line != header) return fail();
            header_seen_ = true;
        } else if (line.starts_with("sum ")) {
            summed_ = true;
            if (entries_left_ != 0 || line != checksum_line(sum_)) fail();
            return;
        } else if (!parse(line)) {
            return fail();
        }
        sum_.feed(line);
    }

    // A record's line, or a line of one of its files.
    bool parse(std::string_view line) {
        Reader in(line);
        if (entries_left_ > 0) {
            entries_.push_back(read_entry(in));
            --entries_left_;
            return in.ok() && in.at_end();
        }
        if (in.word() != "r") return false;
        FingerprintRecords::Slot slot;
        slot.taken_ns = in.number<std::int64_t>();
        entries_left_ = in.number<std::size_t>();
        const std::size_t path_at = paths_.size();
        in.hex(paths_);
        in.end_line();
        // The blocks are addressed by 32 bits: a file too big for them is no cache of ours.
        constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
        if (!in.ok() || !in.at_end() || paths_.size() > most || entries_left_ > most - entries_.size()) return false;
        slot.path_at = static_cast<std::uint32_t>(path_at);
        slot.path_size = static_cast<std::uint32_t>(paths_.size() - path_at);
        slot.first_entry = static_cast<std::uint32_t>(entries_.size());
        slot.entry_count = static_cast<std::uint32_t>(entries_left_);
        slots_.push_back(slot);
        return true;
    }

    void fail() {
        ok_ = false;
        partial_.clear();
    }

    std::string paths_;
    std::vector<RecordedEntry> entries_;
    std::vector<FingerprintRecords::Slot> slots_;
    std::size_t entries_left_ = 0;  // of the last record's files, still to come
    std::string partial_;  // the start of a line whose end is in the next piece
    Fnv1a sum_;
    bool header_seen_ = false;
    bool summed_ = false;
    bool ok_ = true;
};

// Hands what is read to the parser piece by piece.
class ParsingSink final : public ByteSink {
public:
    explicit ParsingSink(RecordsParser& parser) : parser_(parser) {}
    std::span<unsigned char> room() override { return buffer_.bytes(); }
    void filled(std::size_t count) override {
        parser_.feed(std::string_view(reinterpret_cast<const char*>(buffer_.bytes().data()), count));
    }

private:
    RecordsParser& parser_;
    ReadBuffer buffer_;
};

}  // namespace

FingerprintRecords::FingerprintRecords(std::string_view paths, std::vector<RecordedEntry> entries,
                                       std::vector<Slot> slots)
    : entries_(std::move(entries)) {
    const auto path_of = [paths](const Slot& slot) { return paths.substr(slot.path_at, slot.path_size); };
    sort_keeping_last(slots, path_of);
    kept_.reserve(slots.size());
    std::string_view before;
    for (const Slot& slot : slots) {
        const std::string_view path = path_of(slot);
        const std::size_t shared = kept_.size() % block_size == 0 ? 0 : shared_bytes(before, path);
        kept_.push_back({slot.taken_ns, static_cast<std::uint32_t>(rests_.size()), static_cast<std::uint32_t>(shared),
                         slot.first_entry, slot.entry_count});
        rests_.append(path.substr(shared));
        before = path;
    }
    rests_.shrink_to_fit();
}

std::optional<RecordView> FingerprintRecords::find(std::string_view path) const {
    // The last block whose first path is not after `path`: only it can hold it.
    std::size_t after = 0, blocks = (size() + block_size - 1) / block_size;
    while (after < blocks) {
        const std::size_t middle = (after + blocks) / 2;
        if (rest_of(middle * block_size) <= path)
            after = middle + 1;
        else
            blocks = middle;
    }
    if (after == 0) return std::nullopt;
    const auto found = index_in_block((after - 1) * block_size, path);
    if (!found) return std::nullopt;
    return record_of(kept_[*found]);
}

// Goes through the block's paths in order, knowing of each only how many bytes of `path` it begins
// with: a path that shares more with the one before than that one shared with `path` comes before it
// too, one that shares less comes after it, and only one that shares as much is compared byte by byte.
std::optional<std::size_t> FingerprintRecords::index_in_block(std::size_t first, std::string_view path) const {
    const std::size_t end = std::min(first + block_size, size());
    std::size_t matched = 0;  // the bytes of `path` that the path before begins with
    for (std::size_t index = first; index < end; ++index) {
        const std::size_t shared = kept_[index].shared;
        if (shared > matched) continue;
        if (shared < matched) return std::nullopt;
        const std::string_view rest = rest_of(index), wanted = path.substr(matched);
        const std::size_t common = shared_bytes(rest, wanted);
        if (common == rest.size() && common == wanted.size()) return index;
        if (common == wanted.size() || (common < rest.size() && rest.substr(common, 1) > wanted.substr(common, 1)))
            return std::nullopt;
        matched += common;
    }
    return std::nullopt;
}

std::string_view FingerprintRecords::rest_of(std::size_t index) const {
    const std::size_t end = index + 1 < size() ? kept_[index + 1].rest_at : rests_.size();
    return std::string_view(rests_).substr(kept_[index].rest_at, end - kept_[index].rest_at);
}

RecordView FingerprintRecords::record_of(const Kept& kept) const {
    return {kept.taken_ns, std::span(entries_).subspan(kept.first_entry, kept.entry_count)};
}

FingerprintRecords::InPathOrder::InPathOrder(const FingerprintRecords& records) : records_(records) { spell(); }

RecordView FingerprintRecords::InPathOrder::record() const { return records_.record_of(records_.kept_[index_]); }

void FingerprintRecords::InPathOrder::next() {
    ++index_;
    spell();
}

void FingerprintRecords::InPathOrder::spell() {
    if (at_end()) return;
    path_.resize(records_.kept_[index_].shared);
    path_ += records_.rest_of(index_);
}

NewerRecords newer_records(const RecordsByPath& records) {
    NewerRecords newer;
    newer.reserve(records.size());
    for (const auto& [path, record] : records) newer.push_back({path, &record});
    return newer;
}

std::string fingerprint_records_text(const RecordsByPath& records) {
    const FingerprintRecords none;
    const NewerRecords newer = newer_records(records);  // in path order, from the map
    const KeepsRecord every;
    RecordsText source(none, newer, every);
    std::string text;
    for (std::string_view piece = source.next(); !piece.empty(); piece = source.next()) text += piece;
    return text;
}

std::optional<FingerprintRecords> parse_fingerprint_records(std::string_view text) {
    RecordsParser parser;
    parser.feed(text);
    return parser.finish();
}

FingerprintRecords load_fingerprint_records(const CoreContext& core) {
    auto folder = core.files.open_folder(core.data_folder);
    if (!folder) return {};
    auto file = core.files.open_file(*folder.value(), std::string(fingerprint_records_file_name));
    if (!file) return {};
    RecordsParser parser;
    ParsingSink sink(parser);
    if (!core.files.read_blocks(*file.value(), sink)) return {};
    auto records = parser.finish();
    return records ? std::move(*records) : FingerprintRecords{};
}

IoStatus save_fingerprint_records(const CoreContext& core, const RecordsByPath& records) {
    return save_fingerprint_records(core, FingerprintRecords{}, newer_records(records), {});
}

IoStatus save_fingerprint_records(const CoreContext& core, const FingerprintRecords& records,
                                  NewerRecords newer, const KeepsRecord& keep) {
    sort_keeping_last(newer, &NewerRecord::path);
    RecordsText text(records, newer, keep);
    return write_cache_file(core.files, core.data_folder, fingerprint_records_file_name, text);
}

}  // namespace quendrel
