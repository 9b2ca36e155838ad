/*
 * Refuses a switch before it starts when its live entries could not be moved aside and back.
 * check_live_sides runs check_item on each selected target (entry kind, mount point, and whether
 * others can write the target's folder or the managed folder), then places each target by the
 * device and inode of itself and of every folder above it. With those places it refuses a target
 * that is, holds or lies in the data folder, another program's target or an unselected target of
 * the program, and uses OverlapIndex to find selected targets that overlap each other or share
 * helper names. The first failing check ends the run with its message.
 */
#include "switcher/live_checks.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/language_flag.h"
#include "base/text_format.h"
#include "model/data_dir.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "platform/ownership.h"
#include "switcher/switch_error.h"
#include "switcher/switch_files.h"
#include "switcher/switch_plan.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Step = Status<SwitchError>;
template <class T>
using Checked = Result<T, SwitchError>;
using Identity = std::pair<std::uint64_t, std::uint64_t>;  // device and inode

// The POSIX sticky, group-write and others-write mode bits, tested against EntryInfo::mode.
constexpr std::uint32_t sticky_bit = 01000;
constexpr std::uint32_t group_write = 0020;
constexpr std::uint32_t others_write = 0002;

Step refusal(const path& p, const std::string& text) {
    return Step::failure(SwitchError{fill("{}: {}", {p.native(), text}), false});
}

// own_info reads entry_info of the path and followed_info reads resolved_info; either turns a
// failed lookup into a SwitchError for that path.
Checked<EntryInfo> own_info(const path& p) {
    auto info = file_ops().entry_info(p);
    if (!info) return Checked<EntryInfo>::failure(switch_error_for(p, info.error()));
    return info.value();
}

Checked<EntryInfo> followed_info(const path& p) {
    auto info = file_ops().resolved_info(p);
    if (!info) return Checked<EntryInfo>::failure(switch_error_for(p, info.error()));
    return info.value();
}

Identity identity(const EntryInfo& info) { return {info.device, info.inode}; }

// What is at the live path must be what a switch can move aside and bring back; a link is moved as
// the link it is.
Step check_live_entry(const SwitchItem& item, const EntryInfo& live, const EntryInfo& folder) {
    // Missing needs no check; a link skips the type rules, whatever it points to, but still faces
    // the mount point test below.
    switch (live.type) {
    case EntryType::Missing:
        return {};
    case EntryType::Link:
        break;
    case EntryType::Device:
        return refusal(item.live, bilingual("Hier liegt eine Gerätedatei; sie wird nicht umgeschaltet.",
                                            "This is a device file; it is not switched."));
    case EntryType::Fifo:
        return refusal(item.live, bilingual("Hier liegt eine FIFO (benannte Pipe); sie wird nicht umgeschaltet.",
                                            "This is a FIFO (named pipe); it is not switched."));
    case EntryType::Socket:
        return refusal(item.live, bilingual("Hier liegt ein Socket; er wird nicht umgeschaltet.",
                                            "This is a socket; it is not switched."));
    case EntryType::Folder:
        if (item.kind == TargetKind::File)
            return refusal(item.live, bilingual("Dies ist ein Ordner, das Ziel ist aber eine Datei.",
                                                "This is a folder, but the target is a file."));
        break;
    case EntryType::File:
        if (item.kind == TargetKind::Folder)
            return refusal(item.live, bilingual("Dies ist eine Datei, das Ziel ist aber ein Ordner.",
                                                "This is a file, but the target is a folder."));
        break;
    }
    // An entry on another device than its folder is mounted there, and a rename cannot carry it
    // across devices.
    if (live.device != folder.device)
        return refusal(item.live, bilingual("Dies ist ein Einhängepunkt; er kann nicht beiseitegelegt werden.",
                                            "This is a mount point; it cannot be moved aside."));
    return {};
}

// Why users other than `user` and root can change what is in the folder; nothing when none can. Its
// owner can always give itself write permission.
std::optional<std::string> other_writers(const EntryInfo& folder, unsigned user) {
    // Same rules as FolderTrust::other_writers, without its cache; a folder owned by root counts
    // as trusted. Example: the user's folder at mode 0775 whose group has a second member is
    // reported by its group; at 0755 nothing is reported.
    if (folder.owner != user && folder.owner != 0)
        return bilingual("er gehört einem anderen Benutzer", "it belongs to another user");
    if ((folder.mode & others_write) != 0)
        return bilingual("alle Benutzer können hineinschreiben", "every user can write to it");
    if ((folder.mode & group_write) != 0 && group_has_other_members(folder.group, user))
        return fill(bilingual("die Gruppe {} kann hineinschreiben", "the group {} can write to it"),
                    {group_name(folder.group)});
    return std::nullopt;
}

// As logrotate does: a folder that others can write is only used when it is sticky (others cannot
// rename or delete what is not theirs) and the entries the switch works on are the user's.
Step check_trust(const path& folder_path, const EntryInfo& folder, const std::vector<EntryInfo>& entries,
                 bool sticky_allowed) {
    const unsigned user = acting_user_id();
    const auto why = other_writers(folder, user);
    if (!why) return {};
    // Missing entries count as the user's: there is nothing of another user's there to be swapped.
    bool entries_mine = true;
    for (const EntryInfo& entry : entries) {
        if (entry.type != EntryType::Missing && entry.owner != user) entries_mine = false;
    }
    const bool owner_trusted = folder.owner == user || folder.owner == 0;
    // Example: a folder at mode 01777 owned by root, with the live file and managed folder owned
    // by the user, passes; the same folder at 0777 is refused. sticky_allowed is false for the
    // managed folder, so any other writer there refuses.
    if (sticky_allowed && (folder.mode & sticky_bit) != 0 && owner_trusted && entries_mine) return {};
    return refusal(folder_path, fill(bilingual("Hier wird nicht umgeschaltet: {}, und andere könnten die Dateien "
                                               "darin austauschen.",
                                               "Switching here is refused: {}, and others could swap the files "
                                               "in it."),
                                     {*why}));
}

Step check_item(const SwitchItem& item) {
    const path folder_path = parent_of(item.live);
    // The folder is read through links, so a target reached through a linked folder is judged by
    // the real folder.
    auto folder = followed_info(folder_path);
    if (!folder) return Step::failure(folder.error());
    // A target whose folder does not exist yet gets it from the switch, inside a folder checked then.
    if (folder.value().type == EntryType::Missing) return {};
    auto live = own_info(item.live);
    if (!live) return Step::failure(live.error());
    // The managed folder is the parent of the target's path with new_suffix; it is read with
    // own_info, so a link there shows as a link.
    const path managed_folder = managed_path(item.live, new_suffix).parent_path();
    auto managed = own_info(managed_folder);
    if (!managed) return Step::failure(managed.error());
    if (auto checked = check_live_entry(item, live.value(), folder.value()); !checked) return checked;
    // The live entry and the managed folder are what the switch works on in this folder, so both
    // must be the user's when others can write it.
    if (auto trusted = check_trust(folder_path, folder.value(), {live.value(), managed.value()}, true); !trusted)
        return trusted;
    if (managed.value().type == EntryType::Missing) return {};
    // Any type but Folder is refused here, a link included.
    if (managed.value().type != EntryType::Folder)
        return refusal(managed_folder, bilingual("Der Ordner für Sicherungen ist kein Ordner (oder eine Verknüpfung); "
                                                "ihm wird nicht gefolgt.",
                                                "The folder for backups is not a folder (or is a link); it is never "
                                                "followed."));
    // Inside the managed folder no sticky exception applies.
    return check_trust(managed_folder, managed.value(), {}, false);
}

// Where a target is, by device and inode: the entry itself when it exists, and every folder above it.
struct Place {
    std::optional<Identity> self;
    std::set<Identity> above;
    std::optional<Identity> folder;  // the folder that holds it
};

// Example: for /home/u/a, folder is the identity of /home/u and above holds /home/u, /home and /;
// self stays empty when a is missing.
Checked<Place> place_of(const path& p) {
    Place place;
    auto self = own_info(p);
    if (!self) return Checked<Place>::failure(self.error());
    if (self.value().type != EntryType::Missing) place.self = identity(self.value());
    // When the parent cannot be resolved the place has only self, so nesting checks find nothing
    // above it.
    auto folder = file_ops().resolve_links(parent_of(p));
    if (!folder) return place;  // a missing folder holds nothing yet
    for (path above = folder.value();; above = above.parent_path()) {
        auto info = followed_info(above);
        if (!info) return Checked<Place>::failure(info.error());
        if (!place.folder) place.folder = identity(info.value());
        place.above.insert(identity(info.value()));
        // The root has no relative path, so the walk stops right after inserting it.
        if (!above.has_relative_path()) break;
    }
    return place;
}

// True when outer exists and is one of the folders above inner; a missing outer never holds
// anything.
bool inside(const Place& inner, const Place& outer) { return outer.self && inner.above.contains(*outer.self); }

Step check_nesting(const SwitchItem& a, const Place& at_a, const SwitchItem& b, const Place& at_b) {
    if (at_a.self && at_a.self == at_b.self)
        return refusal(a.live, fill(bilingual("Dies ist dieselbe Datei wie das Ziel {}.",
                                              "This is the same file as the target {}."),
                                    {b.live.native()}));
    // For two distinct entries only one direction can hold; the refusal names the inner target and
    // mentions the outer one.
    if (inside(at_a, at_b) || inside(at_b, at_a)) {
        const bool a_inner = inside(at_a, at_b);
        return refusal(a_inner ? a.live : b.live,
                       fill(bilingual("Dies liegt im Ziel {}; Ziele dürfen nicht ineinander liegen.",
                                      "This lies inside the target {}; targets must not lie inside each other."),
                            {(a_inner ? b.live : a.live).native()}));
    }
    return {};
}

// Two targets of one switch.
Step check_overlap(const SwitchItem& a, const Place& at_a, const SwitchItem& b, const Place& at_b) {
    if (auto nested = check_nesting(a, at_a, b, at_b); !nested) return nested;
    // Helper names can only clash between targets held by the same folder; the target with the
    // longer file name is the one named.
    if (at_a.folder && at_a.folder == at_b.folder && helper_names_collide(a.live, b.live)) {
        const bool a_longer = a.live.filename().native().size() > b.live.filename().native().size();
        return refusal(a_longer ? a.live : b.live,
                       fill(bilingual("Die Hilfsdateien dieses Ziels in .quendrel hießen wie die des Ziels {}; die "
                                      "beiden können nicht zusammen umgeschaltet werden.",
                                      "This target's helper files in .quendrel would have the same names as those "
                                      "of the target {}; the two cannot be switched together."),
                            {(a_longer ? b.live : a.live).native()}));
    }
    return {};
}

struct PlacedOther {
    const OtherTarget* target;
    Place place;
};

// The other programs' targets that can be looked at: one that cannot cannot be compared either, and is
// no reason to refuse a switch.
std::vector<PlacedOther> place_others(const std::vector<OtherTarget>& others) {
    std::vector<PlacedOther> placed;
    for (const OtherTarget& other : others) {
        // A target whose place_of fails is dropped without a message.
        if (auto place = place_of(other.live)) placed.push_back({&other, std::move(place.value())});
    }
    return placed;
}

// Another program's target is never moved or overwritten by this switch.
Step check_other_targets(const SwitchItem& item, const Place& at_item, const std::vector<PlacedOther>& others) {
    for (const auto& [other, at_other] : others) {
        if (at_item.self && at_item.self == at_other.self)
            return refusal(item.live, fill(bilingual("Dies ist dieselbe Datei wie das Ziel {} des Programms „{}“; "
                                                     "ein Wechsel hier würde die Datei jenes Programms ändern.",
                                                     "This is the same file as the target {} of the program “{}”; "
                                                     "a switch here would change that program's file."),
                                           {other->live.native(), other->program_name}));
        if (inside(at_item, at_other) || inside(at_other, at_item))
            return refusal(item.live, fill(bilingual("Dieses Ziel und das Ziel {} des Programms „{}“ liegen "
                                                     "ineinander; ein Wechsel hier würde die Dateien jenes Programms "
                                                     "ändern.",
                                                     "This target and the target {} of the program “{}” lie inside "
                                                     "each other; a switch here would change that program's files."),
                                           {other->live.native(), other->program_name}));
    }
    return {};
}

// The data folder must never be moved into a managed folder: state.json would go with it.
Step check_data_folder(const SwitchItem& item, const Place& at_item, const Place& data) {
    // Refused when the target is the data folder, is one of the folders above it, or lies inside
    // it; a missing target can only meet the last case.
    if (!(at_item.self && (at_item.self == data.self || data.above.contains(*at_item.self))) && !inside(at_item, data))
        return {};
    return refusal(item.live, fill(bilingual("Der Datenordner {} von Quendrel kann kein Ziel sein, in keinem liegen "
                                             "und keines enthalten.",
                                             "Quendrel's data folder {} cannot be a target, lie inside one or "
                                             "hold one."),
                                   {data_dir().native()}));
}

// Which targets are the same entry, lie one inside another or share helper names in one folder, found
// by looking them up instead of comparing every pair: a switch of many targets stays fast.
class OverlapIndex {
public:
    // Three lookups built in one pass: selves_ by each target's own identity, holders_ by every
    // folder above a target, helpers_ by the holding folder with each helper file name. The index
    // keeps references to items and places, so both must outlive it.
    OverlapIndex(const std::vector<const SwitchItem*>& items, const std::vector<Place>& places) : places_(places) {
        for (std::size_t k = 0; k < places.size(); ++k) {
            if (places[k].self) selves_[*places[k].self].push_back(k);
            for (const Identity& folder : places[k].above) holders_[folder].push_back(k);
            if (places[k].folder) {
                for (auto& name : helper_names(items[k]->live)) helpers_[{*places[k].folder, name}].push_back(k);
            }
        }
        items_ = &items;
    }

    // The first target after `i` that is the same entry as it, holds it, lies in it or shares a helper name.
    std::optional<std::size_t> first_overlap_after(std::size_t i) const {
        std::optional<std::size_t> first;
        // take keeps the smallest index above i among the targets listed under key; i itself is
        // listed under its own keys and is skipped by k > i.
        const auto take = [&](const auto& index, const auto& key) {
            const auto found = index.find(key);
            if (found == index.end()) return;
            for (const std::size_t k : found->second) {
                if (k > i && (!first || k < *first)) first = k;
            }
        };
        // Targets that are i, or lie below i, are found through i's own identity; targets that
        // hold i, through the folders above i.
        if (places_[i].self) {
            take(selves_, *places_[i].self);
            take(holders_, *places_[i].self);
        }
        for (const Identity& folder : places_[i].above) take(selves_, folder);
        if (places_[i].folder) {
            // Helper names are compared only within i's holding folder, matching how they were
            // indexed.
            for (auto& name : helper_names((*items_)[i]->live)) take(helpers_, std::pair{*places_[i].folder, name});
        }
        return first;
    }

private:
    static std::vector<std::string> helper_names(const path& live) {
        std::vector<std::string> names;
        // One file name for each helper suffix, built by managed_path from the live path.
        for (std::string_view suffix : {backup_suffix, absent_suffix, new_suffix, old_suffix, backup_old_suffix,
                                        absent_old_suffix})
            names.push_back(managed_path(live, suffix).filename().native());
        return names;
    }

    const std::vector<Place>& places_;
    const std::vector<const SwitchItem*>* items_ = nullptr;
    std::map<Identity, std::vector<std::size_t>> selves_;   // entry -> targets that are it
    std::map<Identity, std::vector<std::size_t>> holders_;  // folder -> targets below it
    std::map<std::pair<Identity, std::string>, std::vector<std::size_t>> helpers_;  // helper name in a folder
};

}  // namespace

// Nothing is compared until every selected target passed check_item and was placed, so an
// unplaceable selected target refuses the switch, while unselected and other programs' targets
// that cannot be placed are skipped.
Step check_live_sides(const std::vector<const SwitchItem*>& selected, const std::vector<const SwitchItem*>& unselected,
                      const std::vector<OtherTarget>& others) {
    std::vector<Place> places;
    for (const SwitchItem* item : selected) {
        if (auto checked = check_item(*item); !checked) return checked;
        auto place = place_of(item->live);
        if (!place) return Step::failure(place.error());
        places.push_back(std::move(place.value()));
    }
    // The data folder must be placeable; a failure here refuses the switch.
    auto data = place_of(data_dir());
    if (!data) return Step::failure(data.error());
    const auto placed_others = place_others(others);
    const OverlapIndex index(selected, places);
    // The program's targets that stay as they are must not be moved along either.
    std::vector<std::pair<const SwitchItem*, Place>> staying;
    for (const SwitchItem* item : unselected) {
        if (auto place = place_of(item->live)) staying.emplace_back(item, std::move(place.value()));
    }
    // For each target in turn: data folder, other programs, the program's staying targets, then
    // overlaps among selected ones; the first failure is answered.
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (auto checked = check_data_folder(*selected[i], places[i], data.value()); !checked) return checked;
        if (auto checked = check_other_targets(*selected[i], places[i], placed_others); !checked) return checked;
        for (const auto& [item, place] : staying) {
            if (auto checked = check_nesting(*selected[i], places[i], *item, place); !checked) return checked;
        }
        // Only the earliest overlapping later target is reported; check_overlap decides which rule
        // the pair breaks and words the refusal. Pairs with an earlier index were already looked
        // up from that side, as each relation is symmetric.
        if (const auto j = index.first_overlap_after(i))
            return check_overlap(*selected[i], places[i], *selected[*j], places[*j]);
    }
    return {};
}

}  // namespace quendrel
