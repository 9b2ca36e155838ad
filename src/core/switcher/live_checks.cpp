#include "switcher/live_checks.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/text_hash.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/folder_trust.h"
#include "switcher/switch_error.h"
#include "switcher/switch_plan.h"
#include "switcher/target_folders.h"
#include "switcher/trusted_walk.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Step = Status<SwitchError>;
template <class T>
using Checked = Result<T, SwitchError>;

Step refusal(const path& p, const std::string& text) {
    return Step::failure(SwitchError{fill("{}: {}", {p.native(), text}), false});
}

Step failed(UiLanguage language, const path& p, IoError error) {
    return Step::failure(switch_error_for(language, p, error));
}

// What is at the live path must be what a switch can move aside and bring back; a link is moved as
// the link it is.
Step check_live_entry(UiLanguage language, const SwitchItem& item, const EntryInfo& live, const EntryInfo& folder) {
    const auto refused = [&item](const std::string& reason) { return refusal(item.live.text(), reason); };
    switch (live.type) {
    case EntryType::Missing:
        return {};
    case EntryType::Link:
        break;
    case EntryType::Device:
        return refused(bilingual(language, "Hier liegt eine Gerätedatei; sie wird nicht umgeschaltet.",
                                 "This is a device file; it is not switched."));
    case EntryType::Fifo:
        return refused(bilingual(language, "Hier liegt eine FIFO (benannte Pipe); sie wird nicht umgeschaltet.",
                                 "This is a FIFO (named pipe); it is not switched."));
    case EntryType::Socket:
        return refused(bilingual(language, "Hier liegt ein Socket; er wird nicht umgeschaltet.",
                                 "This is a socket; it is not switched."));
    case EntryType::Folder:
        if (item.kind == TargetKind::File)
            return refused(bilingual(language, "Dies ist ein Ordner, das Ziel ist aber eine Datei.",
                                     "This is a folder, but the target is a file."));
        break;
    case EntryType::File:
        if (item.kind == TargetKind::Folder)
            return refused(bilingual(language, "Dies ist eine Datei, das Ziel ist aber ein Ordner.",
                                     "This is a file, but the target is a folder."));
        break;
    }
    if (live.device != folder.device)
        return refused(bilingual(language, "Dies ist ein Einhängepunkt; er kann nicht beiseitegelegt werden.",
                                 "This is a mount point; it cannot be moved aside."));
    return {};
}

// A folder that others can write is only used when it is sticky (others cannot rename or delete what
// is not theirs) and the entries the switch works on are the user's.
Step check_trust(const path& folder_path, const OpenFolder& folder, const EntryInfo& info,
                 std::initializer_list<EntryInfo> entries, FolderTrust& trust, UiLanguage language) {
    if (trust.accepts(folder, info, entries)) return {};
    return Step::failure(
        SwitchError{refused_folder_text(language, folder_path.native(), trust.other_writers(folder, info).value_or("")),
                    false});
}

// What one check phase learns of the folders its targets lie in, each looked at once however many
// targets it holds. Kept for that one check only: a folder can change between switches.
struct FolderChain {
    std::optional<Identity> folder;  // the folder that holds a target; none when it is missing
    std::set<Identity> above;        // that folder and every folder above it
};

// Where a target is, by device and inode: the entry itself when it exists, and every folder above it.
struct Place {
    std::optional<Identity> self;
    const FolderChain* chain = nullptr;
};

// What the checks need of a folder the switch holds targets in and of its managed folder, looked at
// once however many targets the folder holds.
struct HeldFolder {
    path folder_path;
    const OpenFolder* folder;  // the folder itself, as the switch holds it
    EntryInfo info;
    EntryInfo managed;     // the managed folder, or what is at its name
    Step managed_checked;  // whether the managed folder may be used
};

Step check_managed_folder(const path& managed_path, const EntryInfo& managed, TargetFolders& folders) {
    const UiLanguage language = folders.language();
    if (managed.type == EntryType::Missing) return {};
    const OpenFolder* held = folders.held(managed_path);
    // Missing when the folders were locked, a folder now: another switch over the same folder made it.
    if (held == nullptr && managed.type == EntryType::Folder)
        return Step::failure(SwitchError{switch_busy_text(language), false});
    if (held == nullptr)
        return refusal(managed_path, bilingual(language,
                                               "Der Ordner für Sicherungen ist kein Ordner (oder eine Verknüpfung); "
                                               "ihm wird nicht gefolgt.",
                                               "The folder for backups is not a folder (or is a link); it is never "
                                               "followed."));
    return check_trust(managed_path, *held, managed, {}, folders.trust(), language);
}

class FolderLooks {
public:
    explicit FolderLooks(TargetFolders& folders) : folders_(folders) {}

    TargetFolders& folders() { return folders_; }

    // Where an entry of the held folder `folder` is; `self` is what is there itself.
    Checked<Place> held_place(std::string_view folder, const EntryInfo& self) {
        auto chain = chain_of(folder, [&] { return folders_.held(folder); });
        if (!chain) return Checked<Place>::failure(chain.error());
        return place(chain.value(), self);
    }

    // Where a target that this switch leaves alone is, seen through every link: a folder that anyone
    // can swap decides nothing here, as nothing is done there.
    Checked<Place> loose_place(PathText p) {
        const PathSplit split = split_last_name(p.view());
        if (loose_path_ != split.folder) {
            auto walked = walk_to_folder(folders_.ops(), folders_.language(), path(split.folder), nullptr);
            if (!walked) return Checked<Place>::failure(walked.error());
            loose_ = walked.value() ? std::move(*walked.value()) : nullptr;
            loose_path_ = split.folder;
        }
        const OpenFolder* held = loose_.get();
        auto chain = chain_of(split.folder, [held] { return held; });
        if (!chain) return Checked<Place>::failure(chain.error());
        EntryInfo self;
        if (held != nullptr) {
            auto info = folders_.ops().entry_info(*held, std::string(split.name));
            if (!info) return Checked<Place>::failure(switch_error_for(folders_.language(), p.view(), info.error()));
            self = info.value();
        }
        return place(chain.value(), self);
    }

    // The held folder `folder`, spelled `folder_path`, and its managed folder.
    Checked<const HeldFolder*> held_folder(std::string_view folder_path, const OpenFolder& folder) {
        if (const auto found = held_folders_.find(&folder); found != held_folders_.end()) return &found->second;
        HeldFolder held{path(folder_path), &folder, {}, {}, {}};
        auto info = info_of(folder);
        if (!info) return Checked<const HeldFolder*>::failure(switch_error_for(language(), held.folder_path, info.error()));
        held.info = info.value();
        const path managed_path = held.folder_path / managed_folder_name;
        const OpenFolder* managed = folders_.held(managed_path);
        auto managed_info = managed != nullptr ? info_of(*managed)
                                               : folders_.ops().entry_info(folder, std::string(managed_folder_name));
        if (!managed_info)
            return Checked<const HeldFolder*>::failure(switch_error_for(language(), managed_path, managed_info.error()));
        held.managed = managed_info.value();
        held.managed_checked = check_managed_folder(managed_path, held.managed, folders_);
        return &held_folders_.emplace(&folder, std::move(held)).first->second;
    }

private:
    UiLanguage language() const { return folders_.language(); }

    // What a held folder is, looked at once: a managed folder can be a target's folder too.
    IoResult<EntryInfo> info_of(const OpenFolder& folder) {
        if (const auto found = infos_.find(&folder); found != infos_.end()) return found->second;
        auto info = folders_.ops().folder_info(folder);
        if (info) infos_.emplace(&folder, info.value());
        return info;
    }

    static Place place(const FolderChain* chain, const EntryInfo& self) {
        Place place{std::nullopt, chain};
        if (self.type != EntryType::Missing) place.self = identity(self);
        return place;
    }

    // The folders that hold what is in `folder`, by device and inode; none when it is missing.
    template <class Held>
    Checked<const FolderChain*> chain_of(std::string_view folder, const Held& held) {
        if (const auto found = chains_.find(folder); found != chains_.end()) return &found->second;
        FolderChain chain;
        if (const OpenFolder* open = held()) {
            auto above = folders_above(folders_.ops(), *open);
            if (!above)
                return Checked<const FolderChain*>::failure(switch_error_for(language(), folder, above.error()));
            chain.folder = above.value().front();
            chain.above.insert(above.value().begin(), above.value().end());
        }
        return &chains_.emplace(folder, std::move(chain)).first->second;
    }

    TargetFolders& folders_;
    // Nodes stay where they are: places point here. Looked up by a view of the folder's text.
    std::unordered_map<std::string, FolderChain, TextHash, std::equal_to<>> chains_;
    // The folder of the last target that the switch leaves alone, kept for the next one in it: the
    // targets of all programs are many, the descriptors a process may hold are not.
    FolderHandle loose_;
    std::optional<std::string> loose_path_;
    std::unordered_map<const OpenFolder*, EntryInfo> infos_;             // of held folders, which stay open
    std::unordered_map<const OpenFolder*, HeldFolder> held_folders_;  // of the targets' folders
};

Step check_item(const SwitchItem& item, const EntryInfo& live, const HeldFolder& folder, TargetFolders& folders) {
    const UiLanguage language = folders.language();
    if (auto checked = check_live_entry(language, item, live, folder.info); !checked) return checked;
    if (auto trusted = check_trust(folder.folder_path, *folder.folder, folder.info, {live, folder.managed},
                                   folders.trust(), language);
        !trusted)
        return trusted;
    return folder.managed_checked;
}

// A target whose folder does not exist yet gets it from the switch, made in the nearest folder above
// that exists: that one must be as safe to create in as a target's folder, the folder to be made
// standing for the entries.
Step check_folder_to_create(std::string_view folder_path, FolderLooks& looks) {
    const UiLanguage language = looks.folders().language();
    const OpenFolder* existing = looks.folders().existing_above(folder_path);
    if (existing == nullptr) return failed(language, folder_path, IoError{ENOENT});
    auto info = looks.folders().ops().folder_info(*existing);
    if (!info) return failed(language, existing->path(), info.error());
    return check_trust(existing->path(), *existing, info.value(), {EntryInfo{}}, looks.folders().trust(), language);
}

// A target of the switch as its check saw it.
struct CheckedTarget {
    Place place;
    EntryInfo live;  // what is at its path; Missing where nothing is
};

// Checks a target of the switch where it is.
Checked<CheckedTarget> checked_target(const SwitchItem& item, FolderLooks& looks) {
    using Checked = Checked<CheckedTarget>;
    const PathSplit split = item.live.split();
    const OpenFolder* folder = looks.folders().held(split.folder);
    EntryInfo live;
    if (folder == nullptr) {
        if (auto checked = check_folder_to_create(split.folder, looks); !checked)
            return Checked::failure(checked.error());
    } else {
        auto info = looks.folders().ops().entry_info(*folder, std::string(split.name));
        if (!info)
            return Checked::failure(switch_error_for(looks.folders().language(), item.live.text(), info.error()));
        live = info.value();
        auto held = looks.held_folder(split.folder, *folder);
        if (!held) return Checked::failure(held.error());
        if (auto checked = check_item(item, live, *held.value(), looks.folders()); !checked)
            return Checked::failure(checked.error());
    }
    auto place = looks.held_place(split.folder, live);
    if (!place) return Checked::failure(place.error());
    return CheckedTarget{place.value(), live};
}

bool inside(const Place& inner, const Place& outer) {
    return outer.self && inner.chain->above.contains(*outer.self);
}

Step check_nesting(UiLanguage language, const SwitchItem& a, const Place& at_a, const SwitchItem& b,
                   const Place& at_b) {
    if (at_a.self && at_a.self == at_b.self)
        return refusal(a.live.text(), fill(bilingual(language, "Dies ist dieselbe Datei wie das Ziel {}.",
                                                     "This is the same file as the target {}."),
                                           {b.live.text()}));
    if (inside(at_a, at_b) || inside(at_b, at_a)) {
        const bool a_inner = inside(at_a, at_b);
        return refusal((a_inner ? a.live : b.live).text(),
                       fill(bilingual(language, "Dies liegt im Ziel {}; Ziele dürfen nicht ineinander liegen.",
                                      "This lies inside the target {}; targets must not lie inside each other."),
                            {(a_inner ? b.live : a.live).text()}));
    }
    return {};
}

// Two targets of one switch.
Step check_overlap(UiLanguage language, const SwitchItem& a, const Place& at_a, const SwitchItem& b,
                   const Place& at_b) {
    if (auto nested = check_nesting(language, a, at_a, b, at_b); !nested) return nested;
    if (at_a.chain->folder && at_a.chain->folder == at_b.chain->folder &&
        helper_names_collide(a.live.text(), b.live.text())) {
        const bool a_longer =
            path(a.live.text()).filename().native().size() > path(b.live.text()).filename().native().size();
        return refusal((a_longer ? a.live : b.live).text(),
                       fill(bilingual(language,
                                      "Die Hilfsdateien dieses Ziels in .quendrel hießen wie die des Ziels {}; die "
                                      "beiden können nicht zusammen umgeschaltet werden.",
                                      "This target's helper files in .quendrel would have the same names as those "
                                      "of the target {}; the two cannot be switched together."),
                            {(a_longer ? b.live : a.live).text()}));
    }
    return {};
}

// A target of another program, or of this one that the switch leaves as it is, where it could be
// looked at: one that cannot cannot be compared either, and is no reason to refuse a switch.
template <class Target>
struct PlacedTarget {
    const Target* target;
    Place place;
};

template <class Target, class LiveOf>
std::vector<PlacedTarget<Target>> place_all(const std::vector<Target>& targets, LiveOf live_of, FolderLooks& looks) {
    std::vector<PlacedTarget<Target>> placed;
    for (const Target& target : targets) {
        if (auto place = looks.loose_place(live_of(target))) placed.push_back({&target, place.value()});
    }
    return placed;
}

const path& other_live(const OtherTarget& other) { return other.live; }
std::string item_live(const SwitchItem* const& item) { return item->live.text(); }

// Another program's target is never moved or overwritten by this switch.
Step check_other_target(UiLanguage language, const SwitchItem& item, const Place& at_item, const OtherTarget& other,
                        const Place& at_other) {
    if (at_item.self && at_item.self == at_other.self)
        return refusal(item.live.text(),
                       fill(bilingual(language,
                                      "Dies ist dieselbe Datei wie das Ziel {} des Programms „{}“; "
                                      "ein Wechsel hier würde die Datei jenes Programms ändern.",
                                      "This is the same file as the target {} of the program “{}”; "
                                      "a switch here would change that program's file."),
                            {other.live.native(), other.program_name}));
    if (inside(at_item, at_other) || inside(at_other, at_item))
        return refusal(item.live.text(),
                       fill(bilingual(language,
                                      "Dieses Ziel und das Ziel {} des Programms „{}“ liegen "
                                      "ineinander; ein Wechsel hier würde die Dateien jenes Programms "
                                      "ändern.",
                                      "This target and the target {} of the program “{}” lie inside "
                                      "each other; a switch here would change that program's files."),
                            {other.live.native(), other.program_name}));
    return {};
}

// The data folder must never be moved into a managed folder: state.json would go with it.
Step check_data_folder(UiLanguage language, const SwitchItem& item, const Place& at_item, const Place& data,
                       const std::filesystem::path& data_folder) {
    if (!(at_item.self && (at_item.self == data.self || data.chain->above.contains(*at_item.self))) &&
        !inside(at_item, data))
        return {};
    return refusal(item.live.text(),
                   fill(bilingual(language,
                                  "Der Datenordner {} von Quendrel kann kein Ziel sein, in keinem liegen "
                                  "und keines enthalten.",
                                  "Quendrel's data folder {} cannot be a target, lie inside one or "
                                  "hold one."),
                        {data_folder.native()}));
}

// Which targets are the same entry, lie one inside another or share helper names in one folder, found
// by looking them up instead of comparing every pair: a switch of many targets stays fast.
class OverlapIndex {
public:
    OverlapIndex(const std::vector<const SwitchItem*>& items, const std::vector<Place>& places)
        : items_(items), places_(places) {
        // Sorted lists rather than maps of lists: a switch of many targets holds one small row per target.
        selves_.reserve(places.size());
        by_chain_.reserve(places.size());
        names_.reserve(places.size());
        for (std::size_t k = 0; k < places.size(); ++k) {
            if (places[k].self) selves_.push_back({*places[k].self, k});
            by_chain_.push_back({places[k].chain, k});
            if (places[k].chain->folder)
                names_.push_back({{*places[k].chain->folder, items[k]->live.split().name}, k});
        }
        std::ranges::sort(selves_);
        std::ranges::sort(by_chain_);
        std::ranges::sort(names_);
        // The targets in one folder share its chain: each folder above lists the chains once.
        for (auto at = by_chain_.cbegin(); at != by_chain_.cend(); at = next_chain(at)) {
            for (const Identity& folder : at->first->above) holders_[folder].push_back(at->first);
        }
        // "a.bakbv.old" is both a helper of "a" and one of "a.bakbv": the part of a suffix before another.
        for (std::string_view suffix : helper_suffixes) {
            for (std::string_view tail : helper_suffixes) {
                if (suffix.size() > tail.size() + 1 && suffix.ends_with(tail) && suffix[suffix.size() - tail.size() - 1] == '.')
                    heads_.push_back(suffix.substr(0, suffix.size() - tail.size() - 1));
            }
        }
    }

    // The first target after `i` that is the same entry as it, holds it, lies in it or shares a helper name.
    std::optional<std::size_t> first_overlap_after(std::size_t i) const {
        std::optional<std::size_t> first;
        const auto take = [&](std::size_t k) {
            if (k > i && (!first || k < *first)) first = k;
        };
        each_meeting(places_[i], take);
        if (places_[i].chain->folder) {
            for (const std::string& name : sharing_helper_names(items_[i]->live.split().name))
                visit_sorted(names_, NameInFolder{*places_[i].chain->folder, name}, take);
        }
        return first;
    }

    // For each of the indexed targets, the first of `placed` (in their order) that is it, holds it or
    // lies in it.
    template <class Target>
    std::vector<std::optional<std::size_t>> first_meetings(const std::vector<PlacedTarget<Target>>& placed) const {
        std::vector<std::optional<std::size_t>> first(places_.size());
        for (std::size_t j = 0; j < placed.size(); ++j) {
            each_meeting(placed[j].place, [&](std::size_t k) {
                if (!first[k]) first[k] = j;
            });
        }
        return first;
    }

private:
    // Calls `meet` with each indexed target that is the entry at `place`, holds it or lies in it.
    template <class Meet>
    void each_meeting(const Place& place, const Meet& meet) const {
        if (place.self) {
            visit_sorted(selves_, *place.self, meet);
            visit(holders_, *place.self, [&](const FolderChain* chain) { visit_sorted(by_chain_, chain, meet); });
        }
        for (const Identity& folder : place.chain->above) visit_sorted(selves_, folder, meet);
    }

    template <class Index, class Key, class Meet>
    static void visit(const Index& index, const Key& key, const Meet& meet) {
        const auto found = index.find(key);
        if (found == index.end()) return;
        for (const auto& listed : found->second) meet(listed);
    }

    using ChainRows = std::vector<std::pair<const FolderChain*, std::size_t>>;

    ChainRows::const_iterator next_chain(ChainRows::const_iterator at) const {
        return std::ranges::upper_bound(at, by_chain_.end(), at->first, {}, &ChainRows::value_type::first);
    }

    // Calls `meet` with each target listed under `key`, in their order.
    template <class Key, class Meet>
    static void visit_sorted(const std::vector<std::pair<Key, std::size_t>>& index, const Key& key, const Meet& meet) {
        auto at = std::ranges::lower_bound(index, key, {}, &std::pair<Key, std::size_t>::first);
        for (; at != index.end() && at->first == key; ++at) meet(at->second);
    }

    // The names that targets in one folder with `name` must not have, lest a helper file of theirs be
    // named like one of its own: `name` itself, and `name` with or without a suffix's head.
    std::vector<std::string> sharing_helper_names(std::string_view name) const {
        std::vector<std::string> names{std::string(name)};
        for (std::string_view head : heads_) {
            names.push_back(helper_file_name(name, head));
            if (name.size() > head.size() && name.ends_with(head) && name[name.size() - head.size() - 1] == '.')
                names.emplace_back(name.substr(0, name.size() - head.size() - 1));
        }
        return names;
    }

    const std::vector<const SwitchItem*>& items_;
    const std::vector<Place>& places_;
    // A target's name in its folder, viewed in the target's path.
    using NameInFolder = std::pair<Identity, std::string_view>;

    std::vector<std::pair<Identity, std::size_t>> selves_;     // entry, a target that is it
    ChainRows by_chain_;                                       // a folder chain, a target below it
    std::map<Identity, std::vector<const FolderChain*>> holders_;  // folder -> chains of targets below
    std::vector<std::pair<NameInFolder, std::size_t>> names_;  // name in a folder, a target that has it
    std::vector<std::string_view> heads_;  // of the helper suffixes that end in another one
};

}  // namespace

Result<std::vector<EntryInfo>, SwitchError> check_live_sides(const std::vector<const SwitchItem*>& selected,
                                                        const std::vector<const SwitchItem*>& unselected,
                                                        const std::vector<OtherTarget>& others,
                                                        TargetFolders& folders,
                                                        const std::filesystem::path& data_folder) {
    using LiveSides = Result<std::vector<EntryInfo>, SwitchError>;
    const UiLanguage language = folders.language();
    FolderLooks looks(folders);
    std::vector<Place> places;
    std::vector<EntryInfo> live;
    places.reserve(selected.size());
    live.reserve(selected.size());
    for (const SwitchItem* item : selected) {
        auto checked = checked_target(*item, looks);
        if (!checked) return LiveSides::failure(checked.error());
        places.push_back(checked.value().place);
        live.push_back(checked.value().live);
    }
    auto data = looks.loose_place(std::filesystem::absolute(data_folder));
    if (!data) return LiveSides::failure(data.error());
    const OverlapIndex index(selected, places);
    const auto placed_others = place_all(others, other_live, looks);
    const auto first_other = index.first_meetings(placed_others);
    // The program's targets that stay as they are must not be moved along either.
    const auto staying = place_all(unselected, item_live, looks);
    const auto first_staying = index.first_meetings(staying);
    for (std::size_t i = 0; i < selected.size(); ++i) {
        Step step = check_data_folder(language, *selected[i], places[i], data.value(), data_folder);
        if (const auto j = first_other[i]; step && j)
            step = check_other_target(language, *selected[i], places[i], *placed_others[*j].target,
                                      placed_others[*j].place);
        if (const auto j = first_staying[i]; step && j)
            step = check_nesting(language, *selected[i], places[i], **staying[*j].target, staying[*j].place);
        if (const auto j = index.first_overlap_after(i); step && j)
            step = check_overlap(language, *selected[i], places[i], *selected[*j], places[*j]);
        if (!step) return LiveSides::failure(step.error());
    }
    return live;
}

}  // namespace quendrel
