// Fingerprint and switch speed against their plain baselines: an in-memory FNV-1a loop over the same
// bytes, and `cp -a` of the same tree plus one such loop.
//
// QUENDREL_BENCH_SCALE (default 1) scales every size: 1 is a 256 MiB file and a 10,000-file tree
// of 1 GiB; 0.05 gives a quick run. QUENDREL_BENCH_DIR chooses where the data is made (default: the
// system's temporary folder).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/data_dir.h"
#include "model/records.h"
#include "switcher/activate_set.h"
#include "switcher/file_tree.h"
#include "switcher/fingerprint.h"

namespace {

namespace fs = std::filesystem;
using quendrel::Fnv1a;

double scale() {
    const char* text = std::getenv("QUENDREL_BENCH_SCALE");
    return text != nullptr ? std::atof(text) : 1.0;
}

std::string pseudo_random_bytes(std::size_t size, std::uint64_t seed) {
    std::string bytes(size, '\0');
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes[i] = static_cast<char>(x);
    }
    return bytes;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The data, made once per run and removed at exit.
struct Data {
    Data() {
        const char* where = std::getenv("QUENDREL_BENCH_DIR");
        std::string pattern = ((where != nullptr ? fs::path(where) : fs::temp_directory_path()) /
                               "quendrel-bench-XXXXXX")
                                  .string();
        root = ::mkdtemp(pattern.data());
        big_file = root / "big.bin";
        const auto file_size = static_cast<std::size_t>(256.0 * 1024 * 1024 * scale());
        big_file_bytes = pseudo_random_bytes(file_size, 1);
        write_bytes(big_file, big_file_bytes);

        tree = root / "sets" / "work-profile";
        const auto files = static_cast<std::size_t>(10000 * scale());
        const std::size_t per_file = static_cast<std::size_t>(1024.0 * 1024 * 1024 * scale()) / files;
        for (std::size_t i = 0; i < files; ++i) {
            const fs::path folder = tree / ("f" + std::to_string(i / 100));
            fs::create_directories(folder);
            const std::string bytes = pseudo_random_bytes(per_file, i + 2);
            write_bytes(folder / ("file" + std::to_string(i) + ".dat"), bytes);
            tree_bytes += bytes;
        }
        tree_file_count = files;
    }
    ~Data() { fs::remove_all(root); }

    fs::path root, big_file, tree;
    std::string big_file_bytes, tree_bytes;
    std::size_t tree_file_count = 0;
};

Data& data() {
    static Data instance;
    return instance;
}

std::uint64_t fnv_in_memory(const std::string& bytes) {
    Fnv1a hash;
    hash.feed(bytes);
    return hash.value();
}

void report_bytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Fnv1aInMemory_File(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fnv_in_memory(data().big_file_bytes));
    report_bytes(state, data().big_file_bytes.size());
}

void BM_ContentHash_File(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quendrel::content_hash(data().big_file));
    report_bytes(state, data().big_file_bytes.size());
}

void BM_Fnv1aInMemory_Tree(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fnv_in_memory(data().tree_bytes));
    report_bytes(state, data().tree_bytes.size());
}

void BM_ContentHash_Tree(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quendrel::content_hash(data().tree));
    report_bytes(state, data().tree_bytes.size());
}

// The baseline of a switch: copying the tree with cp -a, then one FNV-1a pass over its bytes.
void BM_CpAPlusFnv1a_Tree(benchmark::State& state) {
    const fs::path copy = data().root / "cp-copy";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(copy);
        state.ResumeTiming();
        const std::string command = "cp -a '" + data().tree.string() + "' '" + copy.string() + "'";
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp -a failed");
        benchmark::DoNotOptimize(fnv_in_memory(data().tree_bytes));
    }
    fs::remove_all(copy);
    report_bytes(state, data().tree_bytes.size());
}

// activate_set of a folder target from its original to the set holding the tree, as a switch runs:
// the lock, the journal, staging copy, renames, the fingerprint of the new live folder, state.json.
void BM_ActivateSet_Tree(benchmark::State& state) {
    using namespace quendrel;
    const fs::path live = data().root / "app" / "profile";
    const std::vector<Program> programs = {
        Program{1, "Bench", {Target{2, live.string(), TargetKind::Folder}},
                {ConfigSet{3, "Default", std::nullopt, {}},
                 ConfigSet{4, "Work", std::nullopt, {Alternative{2, data().tree.string()}}}}}};
    for (auto _ : state) {
        state.PauseTiming();
        if (!remove_path(data().root / "app")) state.SkipWithError("could not clear the live folder");
        fs::create_directories(live);
        std::ofstream(live / "settings.ini") << "original";
        quendrel::State switch_state;
        state.ResumeTiming();
        const auto session = SwitchSession::open();
        if (!session) state.SkipWithError(session.error().c_str());
        const auto outcome = activate_set(session.value(), programs, switch_state, 1, 4, false);
        if (!outcome) state.SkipWithError(outcome.error().message.c_str());
    }
    best_effort(remove_path(data().root / "app"));
    report_bytes(state, data().tree_bytes.size());
}

BENCHMARK(BM_Fnv1aInMemory_File)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContentHash_File)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fnv1aInMemory_Tree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContentHash_Tree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpAPlusFnv1a_Tree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ActivateSet_Tree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    data();  // made before any timing starts
    quendrel::set_data_dir_override(data().root / "data");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
