#include "switcher/fingerprint_records.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <numeric>
#include <tuple>

#include "model/safe_write.h"
#include "switcher/fingerprint_record_coding.h"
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

// The room the blocks are kept in is taken this much at a time.
constexpr std::size_t chunk_size = std::size_t{1} << 16;

// How many bytes the two begin with alike.
std::size_t shared_bytes(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
}

// The places of a list's elements in the order of their paths, only the last of each path kept, as a
// map would have it had each taken the place of the one before. The places are sorted, not the
// elements: a switch of many targets hands over one or two newer records for each, in the order of its
// targets, and the records are many times the size of a place.
template <class PathOf>
std::vector<std::uint32_t> path_order(std::vector<std::uint32_t> order, PathOf path_of) {
    const auto path_then_place = [&path_of](std::uint32_t a, std::uint32_t b) {
        const auto path_a = path_of(a), path_b = path_of(b);
        return std::tie(path_a, a) < std::tie(path_b, b);
    };
    // What this program wrote is in order, each path once.
    if (!std::ranges::is_sorted(order, path_then_place)) std::ranges::sort(order, path_then_place);
    // unique keeps the first of each run, so it runs from the back.
    const auto same_path = [&path_of](std::uint32_t a, std::uint32_t b) { return path_of(a) == path_of(b); };
    const auto kept = std::unique(order.rbegin(), order.rend(), same_path);
    order.erase(order.begin(), kept.base());
    return order;
}

std::vector<std::uint32_t> every_place(std::size_t size) {
    std::vector<std::uint32_t> places(size);
    std::iota(places.begin(), places.end(), std::uint32_t{0});
    return places;
}

std::vector<std::uint32_t> path_order(const NewerRecordList& newer) {
    std::vector<std::uint32_t> places;
    places.reserve(newer.size());
    for (std::uint32_t at = 0; at < newer.size(); ++at) {
        if (newer.at(at)) places.push_back(at);
    }
    return path_order(std::move(places), [&newer](std::uint32_t at) { return newer.at(at)->path; });
}

// A list's records as they are.
class ListedNewerRecords final : public NewerRecordList {
public:
    explicit ListedNewerRecords(const NewerRecords& listed) : listed_(listed) {}
    std::size_t size() const override { return listed_.size(); }
    std::optional<NewerRecord> at(std::size_t number) const override { return listed_[number]; }

private:
    const NewerRecords& listed_;
};

// The file's text made piece by piece as it is written, each piece the lines of some records, the
// sum last: the text of many targets' records runs to megabytes, and is never held whole. The records
// and the newer ones are both in path order, and are merged as they are written.
class RecordsText final : public ByteSource {
public:
    RecordsText(const FingerprintRecords& records, const NewerRecordList& newer, const KeepsRecord& keep)
        : kept_(records), newer_(newer), newer_order_(path_order(newer)), keep_(keep) {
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
        const bool newer_left = next_newer_ < newer_order_.size();
        if (!kept_left && !newer_left) return false;
        const std::optional<NewerRecord> newer = newer_left ? newer_.at(newer_order_[next_newer_]) : std::nullopt;
        if (newer && (!kept_left || newer->path <= PathPieces{{}, kept_.path()})) {
            ++next_newer_;
            if (kept_left && newer->path == PathPieces{{}, kept_.path()}) kept_.next();
            if (newer->record != nullptr) {
                const bool own_time = newer->taken_ns == NewerRecord::own_time;
                put_kept(joined(newer->path), newer->record->view(),
                         own_time ? newer->record->taken_ns : newer->taken_ns);
            }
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

    // A path in one text, spelled in room kept for the purpose where it comes in two pieces.
    std::string_view joined(const PathPieces& path) {
        if (path.head.empty()) return path.tail;
        path_.clear();
        path.append_to(path_);
        return path_;
    }

    FingerprintRecords::InPathOrder kept_;
    const NewerRecordList& newer_;
    const std::vector<std::uint32_t> newer_order_;
    const KeepsRecord& keep_;
    std::size_t next_newer_ = 0;
    std::string piece_;
    std::string path_;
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
        return std::move(records_).finish();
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
            if (entries_left_ == 0) keep_record();
            return in.ok() && in.at_end();
        }
        if (in.word() != "r") return false;
        taken_ns_ = in.number<std::int64_t>();
        entries_left_ = in.number<std::size_t>();
        path_.clear();
        in.hex(path_);
        in.end_line();
        if (!in.ok() || !in.at_end()) return false;
        entries_.clear();
        if (entries_left_ == 0) keep_record();
        return true;
    }

    void keep_record() { records_.add(path_, taken_ns_, entries_); }

    void fail() {
        ok_ = false;
        partial_.clear();
    }

    FingerprintRecords::Builder records_;
    std::string path_;  // of the record whose files are read
    std::int64_t taken_ns_ = 0;
    std::vector<RecordedEntry> entries_;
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

FingerprintRecords::Coded FingerprintRecords::coded_at(const char* at, std::int64_t time_before) {
    Coded coded;
    coded.shared = read_coded_number(at);
    const std::size_t rest_size = read_coded_number(at);
    coded.rest = std::string_view(at, rest_size);
    at += rest_size;
    coded.taken_ns = read_coded_difference(at, time_before);
    const std::size_t record_size = read_coded_number(at);
    coded.record = std::string_view(at, record_size);
    coded.next = at + record_size;
    return coded;
}

std::size_t FingerprintRecords::records_in_block(std::size_t block) const {
    return std::min(block_size, size_ - block * block_size);
}

std::optional<RecordView> FingerprintRecords::find(std::string_view path) const {
    // The last block whose first path is not after `path`: only it can hold it.
    std::size_t after = 0, blocks = blocks_.size();
    while (after < blocks) {
        const std::size_t middle = (after + blocks) / 2;
        if (coded_at(blocks_[middle], 0).rest <= path)
            after = middle + 1;
        else
            blocks = middle;
    }
    if (after == 0) return std::nullopt;
    return find_in_block(after - 1, path);
}

// Goes through the block's paths in order, knowing of each only how many bytes of `path` it begins
// with: a path that shares more with the one before than that one shared with `path` comes before it
// too, one that shares less comes after it, and only one that shares as much is compared byte by byte.
std::optional<RecordView> FingerprintRecords::find_in_block(std::size_t block, std::string_view path) const {
    std::size_t matched = 0;  // the bytes of `path` that the path before begins with
    const char* at = blocks_[block];
    std::int64_t taken_ns = 0;
    for (std::size_t left = records_in_block(block); left > 0; --left) {
        const Coded coded = coded_at(at, taken_ns);
        at = coded.next;
        taken_ns = coded.taken_ns;
        if (coded.shared > matched) continue;
        if (coded.shared < matched) return std::nullopt;
        const std::string_view rest = coded.rest, wanted = path.substr(matched);
        const std::size_t common = shared_bytes(rest, wanted);
        if (common == rest.size() && common == wanted.size()) return coded_record(coded.record, coded.taken_ns);
        if (common == wanted.size() || (common < rest.size() && rest.substr(common, 1) > wanted.substr(common, 1)))
            return std::nullopt;
        matched += common;
    }
    return std::nullopt;
}

FingerprintRecords::InPathOrder::InPathOrder(const FingerprintRecords& records) : records_(records) { read(); }

RecordView FingerprintRecords::InPathOrder::record() const { return coded_record(coded_, taken_ns_); }

void FingerprintRecords::InPathOrder::next() {
    ++index_;
    read();
}

void FingerprintRecords::InPathOrder::read() {
    if (at_end()) return;
    if (index_ % block_size == 0) {
        next_at_ = records_.blocks_[index_ / block_size];
        taken_ns_ = 0;
    }
    const Coded coded = coded_at(next_at_, taken_ns_);
    next_at_ = coded.next;
    taken_ns_ = coded.taken_ns;
    coded_ = coded.record;
    path_.resize(coded.shared);
    path_ += coded.rest;
}

void FingerprintRecords::Builder::add(std::string_view path, std::int64_t taken_ns,
                                      std::span<const RecordedEntry> entries) {
    coded_.clear();
    put_coded_record(coded_, taken_ns, entries);
    add_coded(path, taken_ns, coded_);
}

void FingerprintRecords::Builder::add_coded(std::string_view path, std::int64_t taken_ns, std::string_view coded) {
    const bool block_begins = records_.size_ % block_size == 0;
    if (records_.size_ > 0 && path <= path_before_) in_order_ = false;
    if (block_begins) close_block();
    const std::size_t shared = block_begins ? 0 : shared_bytes(path_before_, path);
    put_coded_number(block_, shared);
    put_coded_number(block_, path.size() - shared);
    block_.append(path.substr(shared));
    put_coded_difference(block_, block_begins ? 0 : time_before_, taken_ns);
    put_coded_number(block_, coded.size());
    block_.append(coded);
    path_before_.assign(path);
    time_before_ = taken_ns;
    ++records_.size_;
}

// Puts the block made so far where it stays: in the chunk under way while it has room, else in one of
// its own.
void FingerprintRecords::Builder::close_block() {
    if (block_.empty()) return;
    if (chunk_room_ < block_.size()) {
        chunk_room_ = std::max(chunk_size, block_.size());
        chunk_at_ = records_.chunks_.emplace_back(std::make_unique_for_overwrite<char[]>(chunk_room_)).get();
    }
    std::memcpy(chunk_at_, block_.data(), block_.size());
    records_.blocks_.push_back(chunk_at_);
    chunk_at_ += block_.size();
    chunk_room_ -= block_.size();
    block_.clear();
}

// The last chunk is given only the room its blocks take.
void FingerprintRecords::Builder::fit_last_chunk() {
    if (records_.chunks_.empty() || chunk_room_ == 0) return;
    std::unique_ptr<char[]>& last = records_.chunks_.back();
    const auto used = static_cast<std::size_t>(chunk_at_ - last.get());
    auto fitted = std::make_unique_for_overwrite<char[]>(used);
    std::memcpy(fitted.get(), last.get(), used);
    for (auto block = records_.blocks_.rbegin(); block != records_.blocks_.rend(); ++block) {
        if (*block < last.get() || *block >= chunk_at_) break;
        *block = fitted.get() + (*block - last.get());
    }
    last = std::move(fitted);
    chunk_at_ = nullptr;
    chunk_room_ = 0;
}

FingerprintRecords FingerprintRecords::Builder::finish() && {
    close_block();
    fit_last_chunk();
    if (in_order_) return std::move(records_);
    return std::move(*this).in_path_order();
}

// Records that came out of path order (not written by this program) are sorted, the last of a path
// kept, and kept again in order.
FingerprintRecords FingerprintRecords::Builder::in_path_order() && {
    struct Kept {
        std::string path;
        std::int64_t taken_ns;
        std::string_view coded;
    };
    std::vector<Kept> kept;
    kept.reserve(records_.size());
    for (InPathOrder at(records_); !at.at_end(); at.next())
        kept.push_back({std::string(at.path()), at.taken_ns_, at.coded_});
    const auto path_of = [&kept](std::uint32_t at) -> std::string_view { return kept[at].path; };
    Builder sorted;
    for (const std::uint32_t at : path_order(every_place(kept.size()), path_of))
        sorted.add_coded(kept[at].path, kept[at].taken_ns, kept[at].coded);
    return std::move(sorted).finish();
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
    const ListedNewerRecords listed(newer);
    const KeepsRecord every;
    RecordsText source(none, listed, every);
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
    // A run for another user reads the cache only when it is that user's alone, as it reads the data
    // files: another name of it may be a file the user could not read. Without it, everything is read.
    if (core.files.created_entry_owner() == CreatedEntryOwner::FolderOwner) {
        auto data_folder = core.files.folder_info(*folder.value());
        const EntryInfo& cache = file.value()->info();
        if (!data_folder || cache.owner != data_folder.value().owner || cache.links != 1) return {};
    }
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
                                  const NewerRecordList& newer, const KeepsRecord& keep) {
    RecordsText text(records, newer, keep);
    return write_cache_file(core.files, core.data_folder, fingerprint_records_file_name, text);
}

IoStatus save_fingerprint_records(const CoreContext& core, const FingerprintRecords& records,
                                  const NewerRecords& newer, const KeepsRecord& keep) {
    return save_fingerprint_records(core, records, ListedNewerRecords(newer), keep);
}

}  // namespace quendrel
