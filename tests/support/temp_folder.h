#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace quendrel::testing {

class TempFolder {
public:
    // `base` must be a writable folder: where it is not, the test fails here and says why, before it
    // could use a path that names nothing.
    explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "quendrel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            const std::error_code error(errno, std::generic_category());
            throw std::filesystem::filesystem_error("cannot make a test folder", base, error);
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // Read-only folders inside are made writable first, so that their entries can go.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rest) const { return path_ / rest; }

private:
    std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Writes the file as many programs save their settings: into a new file beside it, renamed over it, so
// that the file at the path is a new one.
inline void save_by_rename(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path saving = path.string() + ".saving";
    write_text(saving, text);
    std::filesystem::rename(saving, path);
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace quendrel::testing
