#pragma once
// Stand-ins for desktop programs (xdg-open, pkexec): shell scripts in a temporary folder put first on
// PATH. Each call appends its arguments to a record of the program's name, then runs `then`.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace quendrel::testing {

using Call = std::vector<std::string>;

class FakePrograms {
public:
    FakePrograms() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", (folder_.path().string() + ":" + old_path_).c_str(), 1);
    }
    ~FakePrograms() { ::setenv("PATH", old_path_.c_str(), 1); }
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    void add(const std::string& name, const std::string& then = "") {
        // The whole call goes to the record in one write: callers running side by side must not
        // interleave their lines.
        write_text(folder_ / name, "#!/bin/sh\ncall=$(for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo " + end_mark +
                                       ")\nprintf '%s\\n' \"$call\" >> '" + record(name).string() + "'\n" + then + "\n");
        ::chmod((folder_ / name).c_str(), 0755);
    }

    // The calls so far, after waiting up to `timeout` for at least `count` of them.
    std::vector<Call> calls(const std::string& name, std::size_t count = 1,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        std::vector<Call> found = recorded(name);
        while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            found = recorded(name);
        }
        return found;
    }

private:
    std::filesystem::path record(const std::string& name) const { return folder_ / (name + ".calls"); }

    std::vector<Call> recorded(const std::string& name) const {
        std::vector<Call> result;
        std::istringstream lines(read_text(record(name)));
        Call call;
        for (std::string line; std::getline(lines, line);) {
            if (line != end_mark) {
                call.push_back(line);
                continue;
            }
            result.push_back(call);
            call.clear();
        }
        return result;
    }

    inline static const std::string end_mark = "--end-of-call--";
    TempFolder folder_;
    std::string old_path_;
};

}  // namespace quendrel::testing
