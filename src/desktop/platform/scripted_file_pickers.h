#pragma once
// A stand-in for the real choosers in tests: records every chooser and answers from a script.

#include <deque>
#include <vector>

#include "platform/file_pickers.h"

namespace quendrel {

class ScriptedFilePickers : public FilePickers {
public:
    struct Shown {
        PickKind kind;
        std::string title;
        std::filesystem::path start_folder;
        bool had_parent;
    };

    // Picks given in order; an empty pick, or a script that ran out, is a cancelled chooser.
    void pick_next(std::vector<std::filesystem::path> paths) { script_.push_back(std::move(paths)); }

    std::vector<std::filesystem::path> pick(const BoxParent& parent, PickKind kind, const std::string& title,
                                            const std::filesystem::path& start_folder) override {
        shown.push_back({kind, title, start_folder, !parent.none()});
        if (script_.empty()) return {};
        std::vector<std::filesystem::path> paths = std::move(script_.front());
        script_.pop_front();
        return paths;
    }

    std::vector<Shown> shown;

private:
    std::deque<std::vector<std::filesystem::path>> script_;
};

}  // namespace quendrel
