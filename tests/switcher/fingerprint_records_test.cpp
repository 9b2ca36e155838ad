#include "switcher/fingerprint_records.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/fake/fake_termination.h"
#include "records_by_path.h"
#include "settled_files.h"
#include "switcher/fingerprint.h"
#include "switcher/fnv1a.h"
#include "switcher/recorded_stream.h"
#include "support/real_files.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

using namespace std::string_view_literals;
namespace fs = std::filesystem;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t ns_of(const timespec& time) { return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

EntryStamp stamp_at(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return {st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size), ns_of(st.st_mtim), ns_of(st.st_ctim)};
}

// One walk of a tree as the fingerprint takes it (the test's folders have names in plain ASCII), on
// the real files: what it answered and which files it had to read.
struct Walk {
    Fingerprint value = 0;
    FingerprintRecord record;
    std::vector<std::string> read;
};

void read_file_into(ByteSink& sink, const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    for (;;) {
        const auto room = sink.room();
        const ssize_t got = ::read(fd, room.data(), room.size());
        ASSERT_GE(got, 0);
        if (got == 0) break;
        sink.filled(static_cast<std::size_t>(got));
    }
    ::close(fd);
}

void feed_walk(RecordedStream& stream, const fs::path& path, const fs::path& root, std::vector<std::string>& read) {
    const EntryStamp stamp = stamp_at(path);
    if (fs::is_directory(fs::symlink_status(path))) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        stream.write("D\0"sv);
        for (const std::string& name : names) {
            stream.write(name);
            stream.write("\0"sv);
            feed_walk(stream, path / name, root, read);
        }
        stream.write("E\0"sv);
    } else if (fs::is_regular_file(fs::symlink_status(path))) {
        stream.write("F\0"sv);
        if (!stream.begin_file(stamp)) {
            read_file_into(stream.content(), path);
            read.push_back(fs::relative(path, root).string());
        }
        stream.end_file();
    } else {
        stream.write("L\0"sv);
        stream.write(fs::read_symlink(path).string());
    }
}

Walk walk(const fs::path& root, const FingerprintRecord* earlier, const Clock& clock = system_clock()) {
    Walk walked;
    RecordedStream stream(earlier ? std::optional(earlier->view()) : std::nullopt, clock.record_time_ns());
    feed_walk(stream, root, root.parent_path(), walked.read);
    walked.value = stream.value();
    walked.record = stream.record();
    return walked;
}

void make_edited_tree(const fs::path& root) {
    write_text(root / "a.conf", "alpha");
    write_text(root / "b" / "big.bin", std::string(3 << 20, 'x') + "end");
    write_text(root / "b" / "c.conf", "gamma");
    write_text(root / "d.conf", "delta");
    fs::create_symlink("a.conf", root / "link");
    write_text(root / "z.conf", "zeta");
}

void set_modified_time(const fs::path& path, std::int64_t ns) {
    const timespec times[2] = {{0, UTIME_OMIT}, {ns / 1'000'000'000, ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

struct Edit {
    const char* name;
    std::function<void(const fs::path&)> apply;
    std::vector<std::string> read;  // what the walk with the earlier record reads: the files not vouched for
};

// After a record was taken, each kind of edit: the walk with the record gives exactly what a full
// reading (the engine's content_hash) gives, and reads only what the record cannot vouch for, which
// after a change of content is everything from there on.
TEST(FingerprintRecords, EveryKindOfEditGivesTheFingerprintOfAFullReading) {
    const std::vector<Edit> edits = {
        {"nothing", [](const fs::path&) {}, {}},
        {"content of the same size", [](const fs::path& t) { write_text(t / "b" / "c.conf", "GAMMA"); },
         {"tree/b/c.conf", "tree/d.conf", "tree/z.conf"}},
        {"touched back to its old mtime",
         [](const fs::path& t) {
             const std::int64_t old = stamp_at(t / "d.conf").modified_ns;
             write_text(t / "d.conf", "DELTA");
             set_modified_time(t / "d.conf", old);
         },
         {"tree/d.conf", "tree/z.conf"}},
        {"touched without a change", [](const fs::path& t) { set_modified_time(t / "a.conf", now_ns()); },
         {"tree/a.conf"}},
        {"mode changed", [](const fs::path& t) { fs::permissions(t / "b" / "big.bin", fs::perms::owner_read); },
         {"tree/b/big.bin"}},
        {"renamed inside the tree", [](const fs::path& t) { fs::rename(t / "b" / "c.conf", t / "b" / "e.conf"); },
         {"tree/b/e.conf", "tree/d.conf", "tree/z.conf"}},
        {"link retargeted",
         [](const fs::path& t) {
             fs::remove(t / "link");
             fs::create_symlink("d.conf", t / "link");
         },
         {"tree/z.conf"}},
        {"a file added", [](const fs::path& t) { write_text(t / "b" / "b.conf", "new"); },
         {"tree/b/b.conf", "tree/b/big.bin", "tree/b/c.conf", "tree/d.conf", "tree/z.conf"}},
        {"a file removed", [](const fs::path& t) { fs::remove(t / "a.conf"); },
         {"tree/b/big.bin", "tree/b/c.conf", "tree/d.conf", "tree/z.conf"}},
        {"an empty folder added", [](const fs::path& t) { fs::create_directory(t / "y"); }, {"tree/z.conf"}},
        {"the same name, a new file",
         [](const fs::path& t) {
             fs::remove(t / "z.conf");
             write_text(t / "z.conf", "zeta");
         },
         {"tree/z.conf"}},
    };
    for (const Edit& edit : edits) {
        TempFolder dir;
        SettableClock clock;
        const fs::path tree = dir / "tree";
        make_edited_tree(tree);
        settle_for_records(clock, {tree});
        const Walk first = walk(tree, nullptr, clock);
        ASSERT_EQ(first.value, content_hash(real_files(), tree)) << edit.name;

        edit.apply(tree);
        settle_for_records(clock, {tree});  // so that the record this walk makes can serve the next one
        const Walk again = walk(tree, &first.record, clock);
        EXPECT_EQ(again.value, content_hash(real_files(), tree)) << edit.name;
        EXPECT_EQ(again.read, edit.read) << edit.name;
        const Walk third = walk(tree, &again.record, clock);
        EXPECT_EQ(third.value, again.value) << edit.name;
        EXPECT_TRUE(third.read.empty()) << edit.name;
    }
}

TEST(FingerprintRecords, AFileTargetIsOneEntryOfItsOwn) {
    TempFolder dir;
    SettableClock clock;
    write_text(dir / "live.conf", "one");
    settle_for_records(clock, {dir / "live.conf"});
    const Walk first = walk(dir / "live.conf", nullptr, clock);
    EXPECT_EQ(first.value, content_hash(real_files(), dir / "live.conf"));
    EXPECT_TRUE(walk(dir / "live.conf", &first.record, clock).read.empty());

    write_text(dir / "live.conf", "two");
    const Walk edited = walk(dir / "live.conf", &first.record, clock);
    EXPECT_EQ(edited.value, content_hash(real_files(), dir / "live.conf"));
    EXPECT_EQ(edited.read, std::vector<std::string>{"live.conf"});
}

// Two changes within one tick of the system's clock leave every time of the entry as it was: a record
// taken between them saw the first and must not vouch for the file after the second. The record here
// stands for that: it holds another content for the very entry on disk, taken either within the tick
// of the entry's last change or well after it.
TEST(FingerprintRecords, AnEntryChangedWithinATickOfItsRecordIsReadAnyway) {
    TempFolder dir;
    write_text(dir / "tree" / "a.conf", "now");
    write_text(dir / "tree" / "b.conf", "later");
    const std::int64_t changed = stamp_at(dir / "tree" / "a.conf").changed_ns;
    SettableClock clock;
    settle_for_records(clock, {dir / "tree"});
    FingerprintRecord earlier = walk(dir / "tree", nullptr, clock).record;
    earlier.entries.at(0).after ^= 1;  // the content before the second change

    earlier.taken_ns = changed + 5'000'000;
    const Walk racy = walk(dir / "tree", &earlier, clock);
    EXPECT_EQ(racy.value, content_hash(real_files(), dir / "tree"));
    EXPECT_EQ(racy.read, (std::vector<std::string>{"tree/a.conf", "tree/b.conf"}));

    earlier.taken_ns = changed + 50'000'000;  // settled: the record is believed, whatever it says
    // once that time has come: a record said to be taken after a walk began vouches for nothing.
    clock.put_ahead_to(earlier.taken_ns + 1);
    const Walk settled = walk(dir / "tree", &earlier, clock);
    EXPECT_NE(settled.value, content_hash(real_files(), dir / "tree"));
    EXPECT_EQ(settled.read, std::vector<std::string>{"tree/b.conf"});
}

RecordsByPath sample_records() {
    TempFolder dir;
    make_edited_tree(dir / "tree");
    write_text(dir / "one", "x");
    RecordsByPath records;
    records.emplace((dir / "tree").string(), walk(dir / "tree", nullptr).record);
    records.emplace((dir / "one").string(), walk(dir / "one", nullptr).record);
    records.emplace(std::string("/odd \n\xff name"), FingerprintRecord{-5, {}});
    return records;
}

TEST(FingerprintRecordsFile, KeepsEveryRecordAsItWas) {
    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    const RecordsByPath records = sample_records();
    ASSERT_TRUE(save_fingerprint_records(core, records));
    EXPECT_EQ(records_by_path(load_fingerprint_records(core)), records);
}

// Paths that sort next to one another or begin one another, the empty one and bytes that are not
// UTF-8, with records of no file, one, and many.
RecordsByPath neighbour_records() {
    const std::vector<std::string> paths = {"a",  "a/b",    "a.b", "a b",        "",     "ab", "a/b/c", "/home/u/x.conf",
                                            "/home/u/x.conf.bak", "\xff\xfe", "\xc3\xa9", "b"};
    RecordsByPath records;
    for (std::uint64_t i = 0; i < paths.size(); ++i) {
        FingerprintRecord& record = records[paths[i]];
        record.taken_ns = -7 + std::int64_t(i);
        const std::uint64_t files = i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 300 + i;
        for (std::uint64_t f = 0; f < files; ++f)
            record.entries.push_back({EntryStamp{i, f, f + 1, std::int64_t(f), std::int64_t(i)}, f, i});
    }
    return records;
}

TEST(FingerprintRecordsFile, EachPathFindsItsOwnRecordAndNoOther) {
    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    const RecordsByPath records = neighbour_records();
    ASSERT_TRUE(save_fingerprint_records(core, records));
    const FingerprintRecords read = load_fingerprint_records(core);

    for (const auto& [path, record] : records) {
        const auto found = read.find(path);
        ASSERT_TRUE(found) << path;
        EXPECT_EQ(found->taken_ns, record.taken_ns) << path;
        EXPECT_TRUE(std::ranges::equal(found->entries, record.entries)) << path;
    }
    for (const std::string path : {"a/", "a.", "a b ", "/home/u/x.con", "/home/u/x.conf.ba", "\xff", "\xc3", "c", "0"})
        EXPECT_FALSE(read.find(path)) << path;
    EXPECT_EQ(records_by_path(read), records);
}

// Every text of up to four bytes from a few, bytes that are not ASCII among them.
std::vector<std::string> short_texts() {
    std::vector<std::string> texts = {""};
    for (std::size_t begun = 0; begun < texts.size(); ++begun) {
        if (texts[begun].size() == 4) continue;
        for (const char byte : {'/', 'a', 'b', '\xc3', '\xff'}) texts.push_back(texts[begun] + byte);
    }
    return texts;
}

// Paths kept by what they share with the path before them, over many blocks of records: the paths that
// begin one another, sort next to one another, or lie between two kept ones find exactly what a map of
// them finds.
TEST(FingerprintRecordsFile, AmongManyPathsSharingTheirBeginningsEachFindsWhatAMapFinds) {
    const std::vector<std::string> texts = short_texts();
    RecordsByPath records;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i % 3 != 1) records.emplace(texts[i], FingerprintRecord{std::int64_t(i), {}});
    }
    const auto read = parse_fingerprint_records(fingerprint_records_text(records));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), records.size());
    for (const std::string& path : texts) {
        const auto kept = records.find(path);
        const auto found = read->find(path);
        ASSERT_EQ(found.has_value(), kept != records.end()) << ::testing::PrintToString(path);
        if (found) {
            EXPECT_EQ(found->taken_ns, kept->second.taken_ns) << ::testing::PrintToString(path);
        }
    }
    EXPECT_EQ(records_by_path(*read), records);
}

// What was read and is written back with nothing newer is the very file it was read from.
TEST(FingerprintRecordsFile, WrittenBackUnchangedIsTheSameFile) {
    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    const fs::path file = data / std::string(fingerprint_records_file_name);
    RecordsByPath records = neighbour_records();
    records.merge(sample_records());
    const std::string text = fingerprint_records_text(records);
    write_text(file, text);

    const FingerprintRecords read = load_fingerprint_records(core);
    ASSERT_EQ(read.size(), records.size());
    ASSERT_TRUE(save_fingerprint_records(core, read, {}, {}));
    EXPECT_EQ(read_text(file), text);
}

// A file whose records are out of path order, one path twice (not written by this program, but
// whole): each path finds the record read last for it, and the records are written back in order.
TEST(FingerprintRecordsFile, RecordsOutOfOrderAreSortedAndTheLastOfAPathCounts) {
    const std::string body = std::string("quendrel fingerprints 1\n") +
                             "r 5 0 x62\n"
                             "r 1 1 x61\nf 1 2 3 4 5 6 7\n"
                             "r 2 1 x62\nf 8 9 10 11 12 13 14\n"
                             "r 3 0 x\n";
    Fnv1a sum;
    sum.feed(body);
    const auto read = parse_fingerprint_records(body + "sum " + std::to_string(sum.value()) + "\n");
    ASSERT_TRUE(read);
    const RecordedEntry a{EntryStamp{1, 2, 3, 4, 5}, 6, 7};
    const RecordedEntry b{EntryStamp{8, 9, 10, 11, 12}, 13, 14};
    const RecordsByPath expected = {{"", {3, {}}}, {"a", {1, {a}}}, {"b", {2, {b}}}};
    EXPECT_EQ(records_by_path(*read), expected);
    EXPECT_EQ(read->find("b")->taken_ns, 2);

    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    ASSERT_TRUE(save_fingerprint_records(core, *read, {}, {}));
    EXPECT_EQ(read_text(data / std::string(fingerprint_records_file_name)), fingerprint_records_text(expected));
}

// Written back changed, the records come out in path order as one map would have them: a newer
// record in place of its path's (first, last, in between, and a path of its own), a path without one
// dropped, a time given for the record, and what `keep` refuses left out.
TEST(FingerprintRecordsFile, NewerRecordsTakeThePlaceOfTheirPathsWhenWrittenBack) {
    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    const FingerprintRecord plain{1, {}}, newer{2, {{EntryStamp{1, 2, 3, 4, 5}, 6, 7}}};
    ASSERT_TRUE(save_fingerprint_records(core, {{"/a", plain}, {"/c", plain}, {"/e", plain}, {"/g", plain}, {"/x", plain}}));
    const FingerprintRecords read = load_fingerprint_records(core);
    const NewerRecords changes = {{"/a", &newer}, {"/b", &newer, 9}, {"/e"}, {"/g", &newer}, {"/z", &newer}};

    ASSERT_TRUE(save_fingerprint_records(core, read, changes, [](std::string_view path) { return path != "/x"; }));
    FingerprintRecord newer_at_9 = newer;
    newer_at_9.taken_ns = 9;
    const RecordsByPath expected = {{"/a", newer}, {"/b", newer_at_9}, {"/c", plain}, {"/g", newer}, {"/z", newer}};
    EXPECT_EQ(records_by_path(load_fingerprint_records(core)), expected);
    EXPECT_EQ(read_text(data / std::string(fingerprint_records_file_name)), fingerprint_records_text(expected));
}

// A switch hands its newer records over in the order of its targets, a path twice when both its
// version and its copy were recorded anew: they are written in path order, the later of a path counting.
TEST(FingerprintRecordsFile, NewerRecordsInAnyOrderAreWrittenInPathOrderTheLaterOfAPathCounting) {
    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    const FingerprintRecord plain{1, {}}, first{2, {{EntryStamp{1, 2, 3, 4, 5}, 6, 7}}},
        second{3, {{EntryStamp{8, 9, 10, 11, 12}, 13, 14}}};
    ASSERT_TRUE(save_fingerprint_records(core, {{"/b", plain}, {"/d", plain}}));
    const FingerprintRecords read = load_fingerprint_records(core);
    const NewerRecords changes = {{"/e", &first}, {"/b", &first}, {"/a", &second}, {"/b", &second},
                                  {"/e", &second, 9}, {"/a", &first}, {"/d", &first}, {"/d"}};

    ASSERT_TRUE(save_fingerprint_records(core, read, changes, {}));
    FingerprintRecord second_at_9 = second;
    second_at_9.taken_ns = 9;
    const RecordsByPath expected = {{"/a", first}, {"/b", second}, {"/e", second_at_9}};
    EXPECT_EQ(read_text(data / std::string(fingerprint_records_file_name)), fingerprint_records_text(expected));
}

// Many targets' records span many of the pieces the file is written and read in: the file is the text
// made whole, each line is read whole across the seams, and a change far into it still makes it
// count as empty.
TEST(FingerprintRecordsFile, ManyTargetsRecordsGoAcrossThePiecesOfTheFile) {
    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    RecordsByPath records;
    for (std::uint64_t i = 0; i < 3000; ++i) {
        const EntryStamp stamp{64769, 1'000'000 + i, 1024 + i, 1'700'000'000'000'000'000 + std::int64_t(i),
                               1'700'000'000'000'000'001 + std::int64_t(i)};
        records.emplace("/home/user/.config/program/target-" + std::to_string(i) + ".conf",
                        FingerprintRecord{std::int64_t(i), {{stamp, i * 7919, i * 104729}}});
    }
    ASSERT_TRUE(save_fingerprint_records(core, records));
    const fs::path file = data / std::string(fingerprint_records_file_name);
    ASSERT_GT(fs::file_size(file), 4 * ReadBuffer::size);
    std::string text = read_text(file);
    EXPECT_EQ(text, fingerprint_records_text(records));
    EXPECT_EQ(records_by_path(load_fingerprint_records(core)), records);

    text[3 * ReadBuffer::size + 5] ^= 0x01;
    fs::remove(file);
    write_text(file, text);
    EXPECT_TRUE(load_fingerprint_records(core).empty());
}

std::string with_sum(const std::string& body) {
    Fnv1a sum;
    sum.feed(body);
    return body + "sum " + std::to_string(sum.value()) + "\n";
}

// The records are held in fewer bytes than their numbers: the numbers at either end of their range,
// and times far from one another and from the record's, come back exactly, as does the file's text.
TEST(FingerprintRecordsFile, NumbersAtTheEndsOfTheirRangeComeBackExactly) {
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    constexpr auto earliest = std::numeric_limits<std::int64_t>::min();
    constexpr auto latest = std::numeric_limits<std::int64_t>::max();
    Fnv1a lone_start;
    lone_start.feed("F\0"sv);
    const std::vector<std::pair<std::int64_t, RecordedEntry>> cases = {
        {0, {EntryStamp{0, 0, 0, 0, 0}, 0, 0}},
        {latest, {EntryStamp{most, most, most, earliest, earliest}, most, most}},
        {earliest, {EntryStamp{most, 1, most, latest, latest}, lone_start.value(), most}},
        {-1, {EntryStamp{1, most, 0, latest, earliest}, lone_start.value() + 1, 1}},
        {1'797'420'503'666'980'529, {EntryStamp{65024, 11609874, 1024, 1797420502555164204, 1797420503303164204},
                                     lone_start.value(), 5770395488890026373}},
    };
    RecordsByPath records;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [taken_ns, entry] = cases[i];
        records.emplace("/one/" + std::to_string(i), FingerprintRecord{taken_ns, {entry}});
        const RecordedEntry& next = cases[(i + 1) % cases.size()].second;
        records.emplace("/two/" + std::to_string(i), FingerprintRecord{taken_ns, {entry, next}});
    }
    const std::string text = fingerprint_records_text(records);
    const auto read = parse_fingerprint_records(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(records_by_path(*read), records);

    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    ASSERT_TRUE(save_fingerprint_records(core, *read, {}, {}));
    EXPECT_EQ(read_text(data / std::string(fingerprint_records_file_name)), text);
}

// A record's time is kept as its distance from the time of the record before it: times that jump
// from one end of their range to the other, over more than one block of records, come back exactly
// whether a search or a walk in path order reaches them, and the file's text with them.
TEST(FingerprintRecordsFile, RecordTimesFarFromOneAnotherComeBackExactly) {
    constexpr auto earliest = std::numeric_limits<std::int64_t>::min();
    constexpr auto latest = std::numeric_limits<std::int64_t>::max();
    const std::vector<std::int64_t> times = {earliest, latest, 0, -1, latest, earliest, 1, earliest + 1, latest - 1};
    RecordsByPath records;
    for (std::size_t i = 0; i < 40; ++i) {
        const std::int64_t changed = times[(i + 3) % times.size()];
        const RecordedEntry entry{EntryStamp{1, i + 1, i, changed, changed}, i, i};
        records.emplace("/t/" + std::to_string(100 + i), FingerprintRecord{times[i % times.size()], {entry}});
    }
    const std::string text = fingerprint_records_text(records);
    const auto read = parse_fingerprint_records(text);
    ASSERT_TRUE(read);
    for (const auto& [path, record] : records) {
        const auto found = read->find(path);
        ASSERT_TRUE(found) << path;
        EXPECT_EQ(found->taken_ns, record.taken_ns) << path;
        EXPECT_TRUE(std::ranges::equal(found->entries, record.entries)) << path;
    }
    EXPECT_EQ(records_by_path(*read), records);

    TempFolder data;
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
    ASSERT_TRUE(save_fingerprint_records(core, *read, {}, {}));
    EXPECT_EQ(read_text(data / std::string(fingerprint_records_file_name)), text);
}

// Records in no order over many blocks, some paths many times: each path finds the last record read for
// it, and nothing else is found.
TEST(FingerprintRecordsFile, ManyRecordsOutOfOrderFindWhatAMapOfTheLastFinds) {
    std::string body = "quendrel fingerprints 1\n";
    RecordsByPath last;
    for (std::uint64_t i = 0; i < 300; ++i) {
        const std::string path = "/p/" + std::to_string((i * 7919) % 101);
        const RecordedEntry entry{EntryStamp{i, i + 1, i + 2, std::int64_t(i) - 150, std::int64_t(i)}, i * 3, i * 5};
        body += "r " + std::to_string(i) + " 1 x";
        for (const unsigned char c : path) body += "0123456789abcdef"[c >> 4], body += "0123456789abcdef"[c & 15];
        body += "\nf " + std::to_string(entry.stamp.device) + " " + std::to_string(entry.stamp.inode) + " " +
                std::to_string(entry.stamp.size) + " " + std::to_string(entry.stamp.modified_ns) + " " +
                std::to_string(entry.stamp.changed_ns) + " " + std::to_string(entry.before) + " " +
                std::to_string(entry.after) + "\n";
        last.insert_or_assign(path, FingerprintRecord{std::int64_t(i), {entry}});
    }
    const auto read = parse_fingerprint_records(with_sum(body));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), last.size());
    for (std::uint64_t n = 0; n < 110; ++n) {
        const std::string path = "/p/" + std::to_string(n);
        const auto kept = last.find(path);
        const auto found = read->find(path);
        ASSERT_EQ(found.has_value(), kept != last.end()) << path;
        if (found) {
            EXPECT_EQ(found->taken_ns, kept->second.taken_ns) << path;
            EXPECT_TRUE(std::ranges::equal(found->entries, kept->second.entries)) << path;
        }
    }
    EXPECT_EQ(records_by_path(*read), last);
}

// Lines that break the format in a file whose sum is right (made by hand, or by another program's
// bug) make it count as empty too: no record is made up from a word that is not what it should be.
TEST(FingerprintRecordsFile, AWholeFileWithALineOutOfFormatCountsAsEmpty) {
    const std::string header = "quendrel fingerprints 1\n";
    const std::string entry = "f 1 2 3 4 5 6 7\n";
    ASSERT_TRUE(parse_fingerprint_records(with_sum(header + "r 5 1 x61\n" + entry)));
    ASSERT_EQ(parse_fingerprint_records(with_sum(header + "r 5 1 x4A\n" + entry))->find("J")->taken_ns, 5);
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"an odd count of hex digits", "r 5 0 x6\n"},
        {"no hex digit", "r 5 0 x6g\n"},
        {"a path without its x", "r 5 0 61\n"},
        {"two spaces", "r 5  0 x61\n"},
        {"a number with more after it", "r 5x 0 x61\n"},
        {"a number with a plus", "r +5 0 x61\n"},
        {"a negative count", "r 5 -1 x61\n"},
        {"a number too big", "r 5 0 x61\nr 99999999999999999999 0 x62\n"},
        {"a word missing", "r 5 x61\n"},
        {"a word too many", "r 5 0 0 x61\n"},
        {"a file with a word missing", "r 5 1 x61\nf 1 2 3 4 5 6\n"},
        {"a file with a negative size", "r 5 1 x61\nf 1 2 -3 4 5 6 7\n"},
        {"a file too few", "r 5 2 x61\n" + entry},
        {"a file too many", "r 5 0 x61\n" + entry},
        {"a line of its own kind", "r 5 0 x61\nq 1\n"},
    };
    for (const auto& [name, body] : broken) EXPECT_FALSE(parse_fingerprint_records(with_sum(header + body))) << name;
}

// The file is a cache: whatever is wrong with it, it counts as empty, so that everything is read.
TEST(FingerprintRecordsFile, AFileThatIsNotWholeAndUnchangedCountsAsEmpty) {
    const std::string whole = fingerprint_records_text(sample_records());
    ASSERT_TRUE(parse_fingerprint_records(whole));
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty", ""},
        {"another version", "quendrel fingerprints 2" + whole.substr(whole.find('\n'))},
        {"no sum", whole.substr(0, whole.rfind("sum"))},
        {"cut in its last line", whole.substr(0, whole.size() - 3)},
    };
    for (const std::size_t at : {whole.size() / 5, whole.size() / 2, whole.size() - 30}) {
        std::string flipped = whole;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        damaged.emplace_back("a byte changed at " + std::to_string(at), flipped);
        damaged.emplace_back("cut at " + std::to_string(at), whole.substr(0, at));
    }
    for (const auto& [name, text] : damaged) {
        EXPECT_FALSE(parse_fingerprint_records(text)) << name;
        TempFolder data;
        write_text(data / std::string(fingerprint_records_file_name), text);
        const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data.path()};
        EXPECT_TRUE(load_fingerprint_records(core).empty()) << name;
    }
    TempFolder none;
    const CoreContext none_core{system_clock(), real_files(), testing::unrequested_termination(), none.path()};
    EXPECT_TRUE(load_fingerprint_records(none_core).empty());
}

}  // namespace
}  // namespace quendrel::testing
