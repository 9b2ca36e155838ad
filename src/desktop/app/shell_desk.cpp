#include "app/shell_desk.h"

#include "base/ui_language.h"
#include "model/state_file.h"

namespace quendrel {

DeskSettings interactive_desk_settings() { return {interactive_switch_lock_wait, ClearingAfter::OnThread, std::nullopt}; }

BoxAnswer BoxQuestions::ask_about_edits(const std::string& question) {
    return ask_yes_no_cancel(context_.boxes, parent_, question);
}

std::string BoxQuestions::cancelled_text() { return bilingual(context_.core.language(), "Abgebrochen.", "Cancelled."); }

Records records_of(const AppState& app) { return {app.config(), app.state}; }

void take_records(AppState& app, const Records& records) {
    app.version = records.config.version;
    app.next_id = records.config.next_id;
    app.language = records.config.language;
    app.programs = records.config.programs;
    app.state = records.state;
}

ReadRecords with_fresh_state(const CoreContext& core, Records held) {
    return [&core, held = std::move(held)](std::vector<std::string>& found) -> Result<Records> {
        Records records = held;
        if (auto loaded = load_state(core)) {
            records.state = std::move(loaded.value().state);
            if (loaded.value().warning) found.push_back(*loaded.value().warning);
        }
        return records;
    };
}

void take_report_records(AppState& app, const SwitchReport& report) {
    if (report.records) take_records(app, *report.records);
    if (!report.settled.empty()) app.status = AppStatus::success(report.settled.back());
}

}  // namespace quendrel
