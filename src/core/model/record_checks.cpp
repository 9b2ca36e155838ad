/*
 * Checks the loaded programs for what a switch must rely on, and words each failing record for the
 * user. Ids are checked per kind (programs, targets, sets) across the whole list: none may be 0 or
 * repeat the id of an earlier record of that kind. A set's files must name targets of their own
 * program. No path may hold a control character or lie in a managed folder. Each problem carries
 * the ids of the programs it blocks. record_problems_warning lists them all for the load warning,
 * and switch_refusal keeps those that name one program.
 */
#include "model/record_checks.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/active_set.h"
#include "paths/managed_folder.h"

namespace quendrel {
namespace {

using std::string;

// Bytes 0x00 to 0x1f and 0x7f. Every byte of a multi-byte UTF-8 character is 0x80 or above, so
// none of them matches here.
bool is_control_byte(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// C1 controls (U+0080 to U+009F) in UTF-8: 0xc2 followed by 0x80 to 0x9f.
bool is_c1_control(const string& text, std::size_t i) {
    // The lead byte is tested before the size, so a lone 0xc2 at the very end never reads past the
    // text and is not counted as a control.
    return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

bool has_control_character(const string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A C1 control is found at its lead byte. Its second byte lies in 0x80 to 0x9f, so it
        // never matches is_control_byte on its own either.
        if (is_control_byte(static_cast<unsigned char>(text[i])) || is_c1_control(text, i)) return true;
    }
    return false;
}

// The path as config.json spells a control character, so that the user finds it there and the
// message itself stays one line of plain text.
string shown_path(const string& text) {
    string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool c1 = is_c1_control(text, i);
        const auto byte = static_cast<unsigned char>(c1 ? text[++i] : text[i]);
        if (!c1 && !is_control_byte(byte)) {
            // Other bytes are copied one at a time, so multi-byte characters pass through whole.
            shown += text[i];
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
        shown += escaped;
    }
    return shown;
}

// A program, or one of its targets or sets.
struct RecordRef {
    // Always set. Each caller here sets at most one of target and set, and the pointers must
    // outlive the IdCheck that keeps them.
    const Program* program;
    const Target* target = nullptr;
    const ConfigSet* set = nullptr;
};

// The record's name as it stands inside a sentence; `sentence_start` capitalizes it.
string record_name(UiLanguage language, const RecordRef& record) {
    if (record.target != nullptr)
        return fill(bilingual(language, "das Original {} von „{}“", "the original {} of “{}”"),
                    {shown_path(record.target->path), record.program->name});
    if (record.set != nullptr)
        return fill(bilingual(language, "das Configset „{}“ von „{}“", "the config set “{}” of “{}”"),
                    {record.set->name, record.program->name});
    return fill(bilingual(language, "das Programm „{}“", "the program “{}”"), {record.program->name});
}

string sentence_start(string text) {
    // Only an ASCII lowercase first byte is changed. Both languages' names begin with "das" or
    // "the", so either comes out capitalized.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// state.json keys programs and targets by id, and a set is found by its id: within each kind, no two
// records may share one.
class IdCheck {
public:
    // Problems are appended to the caller's vector, which must outlive the check.
    IdCheck(UiLanguage language, std::vector<RecordProblem>& problems) : language_(language), problems_(problems) {}

    void add(Id id, const RecordRef& record) {
        // An id of 0 never enters the map, so three records with id 0 give three "has the id 0"
        // problems and no duplicate between them.
        if (id == 0) {
            problems_.push_back({{record.program->id},
                                 fill(bilingual(language_, "{} hat die ID 0.", "{} has the id 0."),
                                      {sentence_start(record_name(language_, record))})});
            return;
        }
        // try_emplace leaves the first holder in place. With three records sharing id 7, the
        // second and the third are each reported against the first.
        const auto [first, inserted] = first_.try_emplace(id, record);
        if (inserted) return;
        // Both programs are blocked, the earlier holder too. When both records belong to one
        // program, its id is listed twice, which the lookup in switch_refusal does not mind.
        problems_.push_back(
            {{record.program->id, first->second.program->id},
             fill(bilingual(language_, "{} hat die ID {}, wie auch {}.", "{} has the id {}, as {} does."),
                  {sentence_start(record_name(language_, record)), std::to_string(id),
                   record_name(language_, first->second)})});
    }

private:
    UiLanguage language_;
    std::vector<RecordProblem>& problems_;
    std::unordered_map<Id, RecordRef> first_;
};

// The two checks are independent, so one path can give two problems.
void check_path(UiLanguage language, const Program& program, const string& path, std::vector<RecordProblem>& problems) {
    if (has_control_character(path)) {
        problems.push_back({{program.id},
                            fill(bilingual(language, "Der Pfad {} von „{}“ enthält ein Steuerzeichen.",
                                           "The path {} of “{}” contains a control character."),
                                 {shown_path(path), program.name})});
    }
    // A backup or helper file of a target, whichever program's it is: switching it would put another
    // file in place of what keeps an original, and a switch of that target would move it aside.
    if (is_in_managed_folder(path)) {
        problems.push_back({{program.id},
                            fill(bilingual(language,
                                           "Der Pfad {} von „{}“ liegt in einem Ordner .quendrel. Dateien im Ordner "
                                           ".quendrel werden von Quendrel verwaltet.",
                                           "The path {} of “{}” lies inside a .quendrel folder. Files inside the "
                                           ".quendrel folder are managed by Quendrel."),
                                 {shown_path(path), program.name})});
    }
}

// The Default set stands for the originals whatever its files say: they are never used.
void check_set_files(UiLanguage language, const Program& program, const ConfigSet& set,
                     const std::unordered_set<Id>& targets, std::vector<RecordProblem>& problems) {
    // Returning before the loop skips the path checks as well, so a Default set's paths are never
    // checked.
    if (is_default_set(program, set.id)) return;
    for (const Alternative& file : set.files) {
        // `targets` holds only this program's target ids, so a file naming another program's
        // target is reported just like one naming no target at all.
        if (!targets.contains(file.target)) {
            problems.push_back(
                {{program.id},
                 fill(bilingual(language, "{} hat eine Datei für das Original mit der ID {}, das „{}“ nicht hat.",
                                "{} has a file for the original with the id {}, which “{}” does not have."),
                      {sentence_start(record_name(language, {&program, nullptr, &set})), std::to_string(file.target),
                       program.name})});
        }
        // The path is checked whether or not its target exists.
        check_path(language, program, file.path, problems);
    }
}

// One check of ids per kind of record.
struct IdChecks {
    // All three checks share one vector, so problems come out in the order the records are
    // visited.
    IdChecks(UiLanguage language, std::vector<RecordProblem>& problems)
        : programs(language, problems), targets(language, problems), sets(language, problems) {}
    IdCheck programs, targets, sets;
};

void check_program(UiLanguage language, const Program& program, IdChecks& ids, std::vector<RecordProblem>& problems) {
    ids.programs.add(program.id, {&program});
    // Filled with every target before any set is walked, so a set may name any target of its
    // program.
    std::unordered_set<Id> targets;
    for (const Target& target : program.targets) {
        ids.targets.add(target.id, {&program, &target});
        check_path(language, program, target.path, problems);
        targets.insert(target.id);
    }
    for (const ConfigSet& set : program.sets) {
        // Sets are visited after all targets of the program, so within a program target problems
        // precede set problems.
        ids.sets.add(set.id, {&program, nullptr, &set});
        check_set_files(language, program, set, targets, problems);
    }
}

// `before` goes in front of every text and `between` only between two: ("• ", "\n") over two
// problems gives "• a\n• b".
string joined(const std::vector<const RecordProblem*>& problems, std::string_view before, std::string_view between) {
    string text;
    for (const RecordProblem* problem : problems) {
        if (!text.empty()) text += between;
        text += before;
        text += problem->text;
    }
    return text;
}

}  // namespace

std::vector<RecordProblem> record_problems(UiLanguage language, const std::vector<Program>& programs) {
    std::vector<RecordProblem> problems;
    // One IdChecks for the whole list, so ids are compared across programs and not only within
    // one.
    IdChecks ids(language, problems);
    for (const Program& program : programs) check_program(language, program, ids, problems);
    return problems;
}

std::optional<string> record_problems_warning(UiLanguage language, const std::filesystem::path& config_file,
                                              const std::vector<RecordProblem>& problems) {
    if (problems.empty()) return std::nullopt;
    std::vector<const RecordProblem*> all;
    // Pointers into `problems`, which must stay unchanged while `all` is in use.
    for (const RecordProblem& problem : problems) all.push_back(&problem);
    return fill(bilingual(language,
                          "{} enthält Einträge, auf die sich ein Wechsel nicht verlassen kann. Die Programme dieser "
                          "Einträge werden nicht umgeschaltet, bis die Datei korrigiert ist:\n{}",
                          "{} has entries that a switch cannot rely on. Their programs are not switched until the "
                          "file is corrected:\n{}"),
                {config_file.native(), joined(all, "• ", "\n")});
}

std::optional<string> switch_refusal(UiLanguage language, const std::filesystem::path& config_file,
                                     const std::vector<Program>& programs, Id program_id) {
    // All problems of all programs are found again, because a duplicate id held by another program
    // can block this one too.
    const auto problems = record_problems(language, programs);
    std::vector<const RecordProblem*> concerning;
    for (const RecordProblem& problem : problems) {
        // A problem concerns this program when its id is any of the problem's ids, so the earlier
        // holder of a duplicate id is refused as well.
        if (std::ranges::find(problem.programs, program_id) != problem.programs.end()) concerning.push_back(&problem);
    }
    if (concerning.empty()) return std::nullopt;
    // With duplicate program ids, the first program holding this id is the one named.
    const auto program = std::ranges::find(programs, program_id, &Program::id);
    return fill(bilingual(language, "Die Dateien von „{}“ werden nicht umgeschaltet, bis {} korrigiert ist: {}",
                          "The files of “{}” are not switched until {} is corrected: {}"),
                {program == programs.end() ? std::to_string(program_id) : program->name, config_file.native(),
                 joined(concerning, "", " ")});
}

}  // namespace quendrel
