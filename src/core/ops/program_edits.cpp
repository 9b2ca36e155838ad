/*
 * Plain edits to a program record with no file access: creating one, dropping a target together
 * with its versions, and filling or renaming sets.
 */
#include "ops/program_edits.h"

#include <algorithm>

#include "model/find_by_id.h"
#include "paths/stored_path.h"

namespace quendrel {

Program new_program(Id id, Id default_set, std::string name) {
    return Program{id, std::move(name), {}, {ConfigSet{default_set, "Default", std::nullopt, {}}}};
}

void remove_target(Program& program, Id target) {
    std::erase_if(program.targets, [target](const Target& t) { return t.id == target; });
    for (ConfigSet& set : program.sets) {
        std::erase_if(set.files, [target](const Alternative& a) { return a.target == target; });
    }
}

std::vector<Alternative> versions_from_choices(const UserFolders& user, const std::vector<Target>& targets,
                                               const std::map<Id, std::filesystem::path>& chosen) {
    std::vector<Alternative> versions;
    // Walking the targets rather than the map keeps the program's target order. Map entries whose
    // ids are not among the targets are dropped, and targets without a choice get no version.
    for (const Target& target : targets) {
        if (const auto found = chosen.find(target.id); found != chosen.end())
            versions.push_back({target.id, contract_path(user, found->second)});
    }
    return versions;
}

void store_set(Program& program, Id set_id, const std::string& name,
               const std::optional<std::vector<Alternative>>& files) {
    ConfigSet* found = find_by_id(program.sets, set_id);
    if (found == nullptr) {
        program.sets.push_back({set_id, name, std::nullopt, files.value_or(std::vector<Alternative>{})});
        return;
    }
    found->name = name;
    // When no files are given, the existing versions stay; an empty vector clears them.
    if (files) found->files = *files;
}

void assign_version(Program& program, Id set_id, Id target, const std::string& stored_path) {
    ConfigSet* set = find_by_id(program.sets, set_id);
    if (set == nullptr) return;
    // A missing set leaves the program unchanged. Only the first version naming the target is
    // repointed, and any later ones are left as they are.
    const auto version = std::ranges::find(set->files, target, &Alternative::target);
    if (version != set->files.end()) {
        version->path = stored_path;
    } else {
        set->files.push_back({target, stored_path});
    }
}

}  // namespace quendrel
