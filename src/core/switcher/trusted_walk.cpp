/*
 * Reaches a folder from the root one name at a time, keeping only the current folder open and
 * opening each next name relative to it. When a name cannot be opened as a folder (ELOOP or
 * ENOTDIR), it is checked as a link: its target's names are put in front of the names still to
 * walk, and an absolute target restarts at the root. With a FolderTrust, each link is followed
 * only if the trust allows it for the folder that holds it. folders_above climbs ".." from an open
 * folder and collects each folder's identity.
 */
#include "switcher/trusted_walk.h"

#include <cerrno>
#include <deque>
#include <string>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/path_parts.h"
#include "switcher/switch_error.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Walked = Result<std::optional<FolderHandle>, SwitchError>;

// As many links as the system itself follows in one path.
constexpr int max_links = 40;

// The names of a path one by one, without the root.
std::deque<std::string> names_of(const std::string& text) {
    // The names go into a deque so that a followed link can put its own names in front of the ones
    // still waiting.
    auto names = names_in(text);
    return {std::make_move_iterator(names.begin()), std::make_move_iterator(names.end())};
}

Walked failed(UiLanguage language, const path& p, IoError error) {
    return Walked::failure(switch_error_for(language, p, error));
}

SwitchError link_refused(UiLanguage language, const OpenFolder& folder, const std::string& link,
                         const std::string& why) {
    return SwitchError{fill(bilingual(language,
                                      "{}: Der Verknüpfung {} in diesem Ordner wird nicht gefolgt: {}, und andere "
                                      "könnten sie austauschen.",
                                      "{}: The link {} in this folder is not followed: {}, and others could swap it."),
                            {folder.path().native(), link, why}),
                       false};
}

// Holds the walk's state: the names left in rest_, the one open folder in at_, and the count of
// links followed in links_. target_ is a reference, so the path must outlive the Walk.
class Walk {
public:
    Walk(FolderOps& ops, UiLanguage language, const path& target, FolderTrust* trust)
        : ops_(ops), language_(language), target_(target), trust_(trust), rest_(names_of(target.native())) {}

    Walked run() {
        if (!target_.is_absolute()) return failed(language_, target_, IoError{EINVAL});
        // start_at_root succeeds with an empty value, so only its failure is passed on here.
        if (auto root = start_at_root(); !root) return root;
        while (!rest_.empty()) {
            std::string name = std::move(rest_.front());
            rest_.pop_front();
            // Assigning the result to at_ releases the previous folder, so only one folder is held
            // open at any time.
            auto next = ops_.open_folder(*at_, name);
            if (next) {
                at_ = std::move(next.value());
                continue;
            }
            const int code = next.error().code;
            // A missing folder anywhere on the way answers "nothing" rather than an error.
            if (code == ENOENT) return std::optional<FolderHandle>{};
            if (code != ELOOP && code != ENOTDIR) return failed(language_, at_->path() / name, next.error());
            // ELOOP or ENOTDIR means the name is not an openable folder, for example a link or a
            // file. follow decides which one it is.
            auto followed = follow(name);
            if (!followed) return Walked::failure(followed.error());
            // The link disappeared between the open attempt and the look at it.
            if (followed.value() == Went::Nowhere) return std::optional<FolderHandle>{};
        }
        return std::optional(std::move(at_));
    }

private:
    enum class Went { On, Nowhere };
    using Step = Result<Went, SwitchError>;

    Step step_failed(const path& p, IoError error) const {
        return Step::failure(switch_error_for(language_, p, error));
    }

    Walked start_at_root() {
        auto root = ops_.open_root();
        if (!root) return failed(language_, "/", root.error());
        at_ = std::move(root.value());
        return std::optional<FolderHandle>{};
    }

    // Goes on where the link `name` of the current folder leads; nowhere when the link is gone.
    Step follow(const std::string& name) {
        const path where = at_->path() / name;
        auto link = ops_.entry_info(*at_, name);
        if (!link) return step_failed(where, link.error());
        // The entry vanished after open_folder failed on it, so there is nowhere to go.
        if (link.value().type == EntryType::Missing) return Went::Nowhere;
        // The entry is neither a folder nor a link (for example a plain file), so it is reported
        // as ENOTDIR at its own path.
        if (link.value().type != EntryType::Link) return step_failed(where, IoError{ENOTDIR});
        // The count covers the whole walk, not one link chain: the 41st link followed fails with
        // ELOOP, reported against the target path.
        if (++links_ > max_links) return step_failed(target_, IoError{ELOOP});
        if (trust_ != nullptr) {
            auto folder = ops_.folder_info(*at_);
            if (!folder) return step_failed(at_->path(), folder.error());
            if (!trust_->may_follow(*at_, folder.value(), link.value()))
                return Step::failure(
                    link_refused(language_, *at_, name, trust_->other_writers(*at_, folder.value()).value_or("")));
        }
        auto text = ops_.read_link(*at_, name);
        if (!text) return step_failed(where, text.error());
        auto names = names_of(text.value());
        // For example, with rest_ = [b] and a link holding "x/y", rest_ becomes [x, y, b]. A
        // relative target is resolved from at_, which is still the folder that holds the link.
        rest_.insert(rest_.begin(), names.begin(), names.end());
        if (!text.value().empty() && text.value().front() == '/') {
            // An absolute target discards at_ and starts again at the root.
            if (auto root = start_at_root(); !root) return Step::failure(root.error());
        }
        return Went::On;
    }

    FolderOps& ops_;
    UiLanguage language_;
    const path& target_;
    FolderTrust* trust_;
    std::deque<std::string> rest_;
    FolderHandle at_;
    int links_ = 0;
};

}  // namespace

Walked walk_to_folder(FolderOps& ops, UiLanguage language, const path& folder, FolderTrust* trust) {
    return Walk(ops, language, folder, trust).run();
}

IoResult<std::vector<Identity>> folders_above(FolderOps& ops, const OpenFolder& folder) {
    using Above = IoResult<std::vector<Identity>>;
    auto info = ops.folder_info(folder);
    if (!info) return Above::failure(info.error());
    std::vector<Identity> chain{identity(info.value())};
    FolderHandle up;
    // `up` owns the handle of the parent opened last, so `at` stays valid. Moving a new parent
    // into `up` closes the one before it.
    for (const OpenFolder* at = &folder;;) {
        auto parent = ops.open_folder(*at, "..");
        if (!parent) return Above::failure(parent.error());
        auto parent_info = ops.folder_info(*parent.value());
        if (!parent_info) return Above::failure(parent_info.error());
        // The root is its own parent.
        if (identity(parent_info.value()) == chain.back()) return chain;
        chain.push_back(identity(parent_info.value()));
        up = std::move(parent.value());
        at = up.get();
    }
}

}  // namespace quendrel
