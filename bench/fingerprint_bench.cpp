// Fingerprint throughput from the page cache against FNV-1a over the same bytes in memory, in the
// same run (goal: >= 0.95 of the in-memory speed), for one large file and for a tree of many files;
// then the edit check's reading of an unchanged tree with the records of its last reading, against a
// full reading.
// Usage: fingerprint_bench [--scale X] [--rounds N]   (1 = a 256 MiB file and a 2,000-file tree of 256 MiB)

#include <cstdio>
#include <string>
#include <thread>

#include "bench_support.h"
#include "platform/fake/fake_termination.h"
#include "switcher/fingerprint.h"
#include "switcher/recorded_fingerprints.h"

namespace quendrel::bench {
namespace {

template <class Work>
double seconds(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string read_all_files(const fs::path& root) {
    std::string bytes;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

void compare(const char* name, const fs::path& path, const std::string& bytes, int rounds) {
    const auto files = make_system_file_ops();
    const auto content_hash = [&files](const fs::path& p) { return quendrel::content_hash(*files, p); };
    volatile std::uint64_t sink = 0;
    (void)content_hash(path);  // into the page cache
    // Taking turns, so that a change of the machine's load falls on both alike.
    std::vector<double> in_memory_times, fingerprint_times;
    for (int i = 0; i < rounds; ++i) {
        in_memory_times.push_back(seconds([&] {
            Fnv1a hash;
            hash.feed(bytes);
            sink = hash.value();
        }));
        fingerprint_times.push_back(seconds([&] { sink = content_hash(path).value_or(0); }));
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < in_memory_times.size(); ++i) ratios.push_back(in_memory_times[i] / fingerprint_times[i]);
    const double mib = static_cast<double>(bytes.size()) / (1 << 20);
    const Spread ratio = spread_of(ratios);
    std::printf("%-5s in-memory FNV-1a %7.1f MiB/s   content_hash %7.1f MiB/s   ratio %.3f [%.3f .. %.3f] (goal >= 0.95)\n",
                name, mib / median(in_memory_times), mib / median(fingerprint_times), ratio.median, ratio.low,
                ratio.high);
    std::fflush(stdout);
}

// As the edit check does it: the records loaded, the tree taken with them, the records saved.
void compare_with_records(const fs::path& path, const fs::path& data, int rounds) {
    fs::create_directories(data);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // so that the records can vouch
    const auto files = make_system_file_ops();
    const CoreContext core{system_clock(), *files, testing::unrequested_termination(), data};
    const auto content_hash = [&files](const fs::path& p) { return quendrel::content_hash(*files, p); };
    RecordedFingerprints first(core);
    (void)first.content_hash(path);
    first.save();
    volatile std::uint64_t sink = 0;
    std::vector<double> full_times, recorded_times;
    for (int i = 0; i < rounds; ++i) {
        full_times.push_back(seconds([&] { sink = content_hash(path).value_or(0); }));
        recorded_times.push_back(seconds([&] {
            RecordedFingerprints check(core);
            const auto taken = check.content_hash(path);
            sink = taken ? taken.value().value_or(0) : 0;
            check.save();
        }));
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < full_times.size(); ++i) ratios.push_back(full_times[i] / recorded_times[i]);
    const Spread ratio = spread_of(ratios);
    std::printf("tree unchanged: full reading %.1f ms, with records %.1f ms; %.1fx [%.1f .. %.1f] faster\n",
                median(full_times) * 1000, median(recorded_times) * 1000, ratio.median, ratio.low, ratio.high);
    std::fflush(stdout);
}

}  // namespace
}  // namespace quendrel::bench

int main(int argc, char** argv) {
    using namespace quendrel::bench;
    const Options options = parse_options(argc, argv, 9);
    const fs::path root = make_work_folder();
    const std::size_t bytes = scaled(256.0 * (1 << 20), options.scale);
    const std::string file_bytes = pseudo_random_bytes(bytes, 7);
    write_bytes(root / "big.bin", file_bytes);
    make_tree(root / "tree", scaled(2000, options.scale), bytes, 8);
    std::printf("scale %.3f, %d rounds taking turns, load %.1f; speeds are medians, ratios taken round by round\n",
                options.scale, options.rounds, load_average());
    compare("file", root / "big.bin", file_bytes, options.rounds);
    // The tree's stream holds names and markers too; hashing only its file bytes in memory is the
    // slightly easier baseline.
    compare("tree", root / "tree", read_all_files(root / "tree"), options.rounds);
    compare_with_records(root / "tree", root / "data", options.rounds);
    fs::remove_all(root);
    return 0;
}
