/*
 * Connects the UI's boxes, held records and status to the switch desk's questions, record reading
 * and report.
 */
#include "app/shell_desk.h"

#include "base/ui_language.h"
#include "model/state_file.h"

namespace quendrel {

DeskSettings interactive_desk_settings() { return {interactive_switch_lock_wait, ClearingAfter::OnThread, std::nullopt}; }

BoxAnswer BoxQuestions::ask_about_edits(const std::string& question) {
    return ask_yes_no_cancel(context_.boxes, parent_, question);
}

std::string BoxQuestions::cancelled_text() { return bilingual(context_.core.language(), "Abgebrochen.", "Cancelled."); }

ReadRecords with_fresh_state(const CoreContext& core, Records held) {
    return [&core, held = std::move(held)](std::vector<std::string>& found) -> Result<Records> {
        // Copies the held records on each call, so the reader can run more than once without
        // losing them.
        Records records = held;
        if (auto loaded = load_state(core)) {
            records.state = std::move(loaded.value().state);
            if (loaded.value().warning) found.push_back(*loaded.value().warning);
        }
        return records;
    };
}

void take_report_records(HeldRecords& records, const SwitchReport& report) {
    // A report without records leaves the held ones untouched.
    if (report.records) records.replace(*report.records);
}

void take_settled_status(AppState& app, const SwitchReport& report) {
    // The last settled text wins; with none, the status stays as it was.
    if (!report.settled.empty()) app.status = AppStatus::success(report.settled.back());
}

}  // namespace quendrel
