#pragma once
// A stand-in for xdg-open, first on PATH for one scope, that writes down every argument it gets.

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace quendrel::testing {

class RecordingOpener {
public:
    explicit RecordingOpener(const std::filesystem::path& folder) : log_(folder / "opened") {
        const auto opener = folder / "bin/xdg-open";
        write_text(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + log_.string() + "\"\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        saved_path_ = std::getenv("PATH");
        ::setenv("PATH", (folder / "bin").c_str(), 1);
    }
    ~RecordingOpener() { ::setenv("PATH", saved_path_.c_str(), 1); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The lines the opener was called with, once `count` calls have arrived.
    std::string opened(int count) const {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const std::string text = read_text(log_);
            return std::count(text.begin(), text.end(), '\n') >= count;
        }));
        return read_text(log_);
    }

    bool called() const { return std::filesystem::exists(log_); }

private:
    std::filesystem::path log_;
    std::string saved_path_;
};

}  // namespace quendrel::testing
