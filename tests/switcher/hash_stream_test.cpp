#include "switcher/hash_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/running_threads.h"

namespace quendrel {
namespace {

std::uint64_t fnv1a_of(std::string_view stream) {
    Fnv1a hash;
    hash.feed(stream);
    return hash.value();
}

// Bytes that differ from position to position, so that a piece hashed twice, lost or out of order shows.
std::string patterned(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t x = seed * 2654435761U + 1;
    for (auto& b : bytes) {
        x = x * 1664525U + 1013904223U;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Fills the stream the way a read does: into its room, in pieces of at most `piece` bytes.
void read_into(HashStream& stream, std::string_view bytes, std::size_t piece) {
    while (!bytes.empty()) {
        const auto room = stream.room();
        ASSERT_FALSE(room.empty());
        const std::size_t count = std::min({room.size(), bytes.size(), piece});
        std::memcpy(room.data(), bytes.data(), count);
        stream.filled(count);
        bytes.remove_prefix(count);
    }
}

// Short streams stay on the caller's thread; long ones pass the point where the helper takes over,
// with pieces and markers falling across the edges of the buffer's halves, the small first ones too.
TEST(HashStream, HashesExactlyTheBytesWrittenWhateverTheirPieces) {
    struct Case {
        const char* name;
        std::vector<std::size_t> contents;  // each written as a marker, then read in pieces
        std::size_t piece;
    };
    const Case cases[] = {
        {"nothing", {}, 1},
        {"short", {3, 0, 17}, 5},
        {"contents around the small first half", {(1 << 15) - 9, 1, (1 << 15) + 1, 2, (1 << 16) + 5}, 4096},
        {"one long content", {5 * 1024 * 1024 + 3}, 1 << 17},
        {"many contents around a half", {(1 << 20) - 1, 1, (1 << 20) + 1, 2, 3 << 20, 0, 7}, 65537},
        {"small pieces past the helper's start", {(3 << 20) + 11}, 4093},
    };
    for (const Case& c : cases) {
        HashStream stream;
        std::string whole;
        unsigned seed = 1;
        for (const std::size_t size : c.contents) {
            const std::string marker = std::string("F\0name-", 7) + std::to_string(seed);
            stream.write(marker);
            const std::string content = patterned(size, seed++);
            read_into(stream, content, c.piece);
            whole += marker + content;
        }
        EXPECT_EQ(stream.value(), fnv1a_of(whole)) << c.name;
    }
}

// A mark answers the hash of the stream up to where it was made: at the start, twice in a row, on the
// edge of the buffer's halves and after the helper took over. A stream that goes on from an earlier
// hash ends, and marks, where one stream of all the bytes would.
TEST(HashStream, MarksAnswerTheHashUpToWhereEachWasMade) {
    const std::vector<std::size_t> contents = {0, 5, (1 << 15) - 5, 1, (1 << 20) - 5, 1 << 20, 3, (2 << 20) + 7, 0, 1};
    const std::string earlier = patterned(1000, 99);
    HashStream stream(fnv1a_of(earlier));
    std::string whole = earlier;
    std::vector<std::pair<std::size_t, std::uint64_t>> marks;  // number, hash up to there
    unsigned seed = 1;
    for (const std::size_t size : contents) {
        const std::string content = patterned(size, seed++);
        read_into(stream, content, 65536);
        whole += content;
        marks.emplace_back(stream.mark(), fnv1a_of(whole));
    }
    EXPECT_EQ(stream.value(), fnv1a_of(whole));
    ASSERT_EQ(stream.marks().size(), marks.size());
    for (const auto& [number, hash] : marks) EXPECT_EQ(stream.marks().at(number), hash) << number;
}

// A walk that fails halfway drops its stream with the helper at work: the helper is stopped and joined.
TEST(HashStream, ADroppedStreamLeavesNoThreadRunning) {
    const std::size_t before = testing::running_threads();
    for (int i = 0; i < 20; ++i) {
        HashStream stream;
        read_into(stream, patterned((3 << 20) + 100, static_cast<unsigned>(i)), 1 << 16);
        EXPECT_GE(testing::running_threads(), 2u);  // the helper took over
    }
    EXPECT_TRUE(testing::threads_drop_to(before));
}

}  // namespace
}  // namespace quendrel
