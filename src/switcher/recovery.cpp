#include "switcher/recovery.h"

#include <ranges>

#include "base/language_flag.h"
#include "base/text_format.h"
#include "model/config_file.h"
#include "model/data_file.h"
#include "model/state_file.h"
#include "paths/io_error.h"
#include "switcher/fingerprint.h"
#include "switcher/journal_check.h"
#include "switcher/lent_write.h"
#include "switcher/state_change.h"
#include "switcher/switch_journal_file.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Recovered = Result<std::vector<std::string>>;

// The journal is moved aside like a corrupted data file and left for the user to look at.
Recovered set_aside(const path& file, const std::string& reason) {
    const path kept = broken_file_name(file);
    if (auto moved = file_ops().rename(file, kept); !moved) {
        return Recovered::failure(fill(
            bilingual("Ein unterbrochener Wechsel konnte weder abgeschlossen noch rückgängig gemacht werden ({}). "
                      "Sein Protokoll {} konnte nicht beiseitegelegt werden: {}",
                      "An interrupted switch could not be finished or undone ({}). Its journal {} could not be "
                      "moved aside: {}"),
            {reason, file.native(), io_error_text(moved.error())}));
    }
    return Recovered::failure(
        fill(bilingual("Ein unterbrochener Wechsel konnte weder abgeschlossen noch rückgängig gemacht werden ({}). "
                          "Sein Protokoll wurde als {} aufbewahrt; die darin genannten Dateien sollten geprüft werden.",
                          "An interrupted switch could not be finished or undone ({}). Its journal was kept as {}; "
                          "the files it names may need to be checked."),
                {reason, kept.native()}));
}

// Nothing of the journal is carried out: it is moved aside as it is and left for the user to look at.
Recovered left_as_it_is(const path& file, const std::string& reason) {
    const path kept = broken_file_name(file);
    if (auto moved = file_ops().rename(file, kept); !moved) {
        return Recovered::failure(
            fill(bilingual("Ein unterbrochener Wechsel wurde so belassen, wie er ist ({}). Sein Protokoll {} konnte nicht "
                           "beiseitegelegt werden: {}",
                           "An interrupted switch was left as it is ({}). Its journal {} could not be moved aside: {}"),
                 {reason, file.native(), io_error_text(moved.error())}));
    }
    return Recovered::failure(
        fill(bilingual("Ein unterbrochener Wechsel wurde so belassen, wie er ist ({}). Sein Protokoll wurde als {} "
                       "aufbewahrt; nichts wurde verändert.",
                       "An interrupted switch was left as it is ({}). Its journal was kept as {}; nothing was changed."),
             {reason, kept.native()}));
}

Status<std::string> record_in_state_file(const SwitchJournal& journal) {
    auto loaded = load_state();
    if (!loaded) return Status<std::string>::failure(loaded.error());
    State state = std::move(loaded.value().state);
    for (const ItemPlan& item : journal.items) {
        const auto hash = item.set_version ? content_hash(item.live) : std::nullopt;
        if (hash) {
            state.applied[item.target_id] = *hash;
        } else {
            state.applied.erase(item.target_id);
        }
    }
    record_active_set(state, journal.change);
    if (auto saved = save_state(state); !saved) return Status<std::string>::failure(system_error_text(saved.error()));
    return {};
}

Recovered finish(const path& file, const SwitchJournal& journal) {
    clean_up(journal.items);
    if (auto recorded = record_in_state_file(journal); !recorded) return set_aside(file, recorded.error());
    auto lines = give_back_write(journal.lent, journal.items, true);
    remove_journal();
    lines.insert(lines.begin(), fill(
        bilingual("Ein unterbrochener Wechsel wurde abgeschlossen: \u201e{}\u201c ist jetzt f\u00fcr {} aktiv.",
                  "An interrupted switch was completed: \u201c{}\u201d is now active for {}."),
        {journal.change.set_name, journal.change.program_name}));
    return lines;
}

Recovered undo(const path& file, const SwitchJournal& journal, const std::vector<std::size_t>& done) {
    std::vector<std::string> failures;
    for (std::size_t i = journal.items.size(); i-- > 0;) {
        const auto failed = roll_back(journal_of(journal.items[i], done[i]));
        failures.insert(failures.end(), failed.begin(), failed.end());
    }
    auto not_given_back = give_back_write(journal.lent, journal.items, false);
    if (!failures.empty()) {
        std::string lines;
        for (const auto& line : failures) lines += (lines.empty() ? "" : "; ") + line;
        return set_aside(file, lines);
    }
    remove_journal();
    not_given_back.insert(not_given_back.begin(), fill(
        bilingual("Ein unterbrochener Wechsel zu \u201e{}\u201c f\u00fcr {} wurde r\u00fcckg\u00e4ngig gemacht; "
                  "die Dateien sind wieder wie vorher.",
                  "An interrupted switch to \u201c{}\u201d for {} was undone; the files are as they were before it."),
        {journal.change.set_name, journal.change.program_name}));
    return not_given_back;
}

Recovered settle(const FoundJournal& found, const SwitchJournal& journal) {
    if (found.placed) return finish(found.file, journal);
    std::vector<std::size_t> done;
    bool every_item_placed = true;
    for (const ItemPlan& item : journal.items) {
        const auto count = steps_done(item);
        if (!count) {
            // Folders are found by device and inode, safe whatever changed; copies are left as they are.
            give_back_write(journal.lent, journal.items, false);
            return set_aside(found.file, fill(bilingual("{} passt nicht mehr zum Protokoll",
                                                           "{} no longer matches the journal"),
                                                 {item.live.native()}));
        }
        done.push_back(*count);
        every_item_placed = every_item_placed && *count == item.steps.size();
    }
    if (every_item_placed) return finish(found.file, journal);
    return undo(found.file, journal, done);
}

}  // namespace

Recovered recover_interrupted_switch(std::optional<Id> only_program) {
    auto found = find_journal();
    if (!found) return Recovered::failure(system_error_text(found.error()));
    if (!found.value()) return std::vector<std::string>{};
    const path file = found.value()->file;
    auto text = file_ops().read_file(file);
    if (!text) return left_as_it_is(file, io_error_text(text.error()));
    auto journal = parse_journal(text.value());
    if (!journal) return left_as_it_is(file, journal.error());
    const auto programs = programs_on_disk();
    if (!programs) return left_as_it_is(file, programs.error());
    if (auto checked = check_journal(journal.value(), programs.value(), only_program); !checked)
        return left_as_it_is(file, checked.error());
    return settle(*found.value(), journal.value());
}

}  // namespace quendrel
