/*
 * Fills the settings window's row models and implements its setters. Each row type has a fields_of
 * overload, chosen through a null pointer of that type, that names the roles. A matching values_of
 * overload returns the row's values in the same order. model_of and the vector template pair the
 * two lists, so they must stay in step. Scalar setters go through assign, which signals only on a
 * real change, and list setters pass whole converted vectors to RowListModel::set_rows.
 */
#include "win/settings_window.h"

namespace quendrel {
namespace {

// fromStdString reads the bytes as UTF-8.
QString text(const std::string& value) { return QString::fromStdString(value); }

// Field order fixes the role numbers, so name is Qt::UserRole + 1 here, and values_of must list
// the same fields in the same order.
QList<QByteArray> fields_of(const ProgramRow*) { return {"active_set_name", "name", "default_active"}; }
QVariantList values_of(const ProgramRow& r) { return {text(r.active_set_name), text(r.name), r.default_active}; }

QList<QByteArray> fields_of(const SetRow*) { return {"hotkey_text", "name", "is_active", "hotkey_in_use"}; }
QVariantList values_of(const SetRow& r) {
    return {text(r.hotkey_text), text(r.name), r.is_active, r.hotkey_in_use};
}

QList<QByteArray> fields_of(const OriginalRow*) {
    return {"folder", "file_name", "replaced_by", "exists", "is_folder"};
}
QVariantList values_of(const OriginalRow& r) {
    return {text(r.folder), text(r.file_name), text(r.replaced_by), r.exists, r.is_folder};
}

// Nine fields need nine values in the same order, because data() reads by position.
QList<QByteArray> fields_of(const MappingRow*) {
    return {"set_folder", "set_file_name", "original_folder", "original_file_name", "is_folder",
            "set_file_missing", "uses_original", "same_folder", "original_missing"};
}
QVariantList values_of(const MappingRow& r) {
    return {text(r.set_folder), text(r.set_file_name), text(r.original_folder), text(r.original_file_name),
            r.is_folder, r.set_file_missing, r.uses_original, r.same_folder, r.original_missing};
}

// A hotkey key is a plain string; a model with a single field offers it to delegates as modelData.
QList<QByteArray> fields_of(const std::string*) { return {"key"}; }
// Wraps the key as a one-value row to match the single field.
QVariantList values_of(const std::string& key) { return {text(key)}; }

// Converts each row through the overload for its type; reserve sizes the list once before the
// appends.
template <class Row>
QList<RowListModel::Row> values_of(const std::vector<Row>& rows) {
    QList<RowListModel::Row> values;
    values.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& row : rows) values.append(values_of(row));
    return values;
}

// The null pointer only selects the fields_of overload for Row and is never dereferenced.
template <class Row>
RowListModel* model_of(QObject* parent) {
    return new RowListModel(fields_of(static_cast<const Row*>(nullptr)), parent);
}

}  // namespace

// Every model is created with this object as parent, so Qt deletes them with the window.
// set_dialog_rows_ uses the same fields as mapping_rows_.
SettingsWindow::SettingsWindow(QObject* parent)
    : QObject(parent),
      programs_(model_of<ProgramRow>(this)),
      config_sets_(model_of<SetRow>(this)),
      hotkey_keys_(model_of<std::string>(this)),
      mapping_rows_(model_of<MappingRow>(this)),
      original_files_(model_of<OriginalRow>(this)),
      set_dialog_rows_(model_of<MappingRow>(this)) {}

// Scalar setters only assign; QML notices a change through the signal assign emits, and repeating
// the current value stays silent.
void SettingsWindow::set_ui_english(bool value) { assign(ui_english_, value, &SettingsWindow::ui_englishChanged); }
void SettingsWindow::set_language_index(int value) { assign(language_index_, value, &SettingsWindow::language_indexChanged); }
void SettingsWindow::set_version_text(const QString& value) { assign(version_text_, value, &SettingsWindow::version_textChanged); }
// List setters convert the whole vector each time; RowListModel keeps every row that compares
// equal to its old self.
void SettingsWindow::set_programs(const std::vector<ProgramRow>& rows) { programs_->set_rows(values_of(rows)); }
void SettingsWindow::set_selected_program_index(int value) { assign(selected_program_index_, value, &SettingsWindow::selected_program_indexChanged); }
void SettingsWindow::set_autostart_enabled(bool value) { assign(autostart_enabled_, value, &SettingsWindow::autostart_enabledChanged); }
void SettingsWindow::set_status_text(const QString& value) { assign(status_text_, value, &SettingsWindow::status_textChanged); }
void SettingsWindow::set_status_ok(bool value) { assign(status_ok_, value, &SettingsWindow::status_okChanged); }
void SettingsWindow::set_hotkey_status_text(const QString& value) { assign(hotkey_status_text_, value, &SettingsWindow::hotkey_status_textChanged); }
void SettingsWindow::set_hotkey_status_ok(bool value) { assign(hotkey_status_ok_, value, &SettingsWindow::hotkey_status_okChanged); }
void SettingsWindow::set_program_name(const QString& value) { assign(program_name_, value, &SettingsWindow::program_nameChanged); }
void SettingsWindow::set_active_set_name(const QString& value) { assign(active_set_name_, value, &SettingsWindow::active_set_nameChanged); }
void SettingsWindow::set_default_set_active(bool value) { assign(default_set_active_, value, &SettingsWindow::default_set_activeChanged); }
void SettingsWindow::set_default_set_name(const QString& value) { assign(default_set_name_, value, &SettingsWindow::default_set_nameChanged); }
void SettingsWindow::set_config_sets(const std::vector<SetRow>& rows) { config_sets_->set_rows(values_of(rows)); }
void SettingsWindow::set_selected_set_index(int value) { assign(selected_set_index_, value, &SettingsWindow::selected_set_indexChanged); }
void SettingsWindow::set_selected_set_name(const QString& value) { assign(selected_set_name_, value, &SettingsWindow::selected_set_nameChanged); }
void SettingsWindow::set_selected_set_active(bool value) { assign(selected_set_active_, value, &SettingsWindow::selected_set_activeChanged); }
void SettingsWindow::set_selected_set_is_default(bool value) { assign(selected_set_is_default_, value, &SettingsWindow::selected_set_is_defaultChanged); }
void SettingsWindow::set_mapping_summary(const QString& value) { assign(mapping_summary_, value, &SettingsWindow::mapping_summaryChanged); }
// Each key string becomes a one-field row.
void SettingsWindow::set_hotkey_keys(const std::vector<std::string>& rows) { hotkey_keys_->set_rows(values_of(rows)); }
void SettingsWindow::set_hotkey_recording(bool value) { assign(hotkey_recording_, value, &SettingsWindow::hotkey_recordingChanged); }
void SettingsWindow::set_hotkey_message(const QString& value) { assign(hotkey_message_, value, &SettingsWindow::hotkey_messageChanged); }
void SettingsWindow::set_mapping_rows(const std::vector<MappingRow>& rows) { mapping_rows_->set_rows(values_of(rows)); }
void SettingsWindow::set_original_files(const std::vector<OriginalRow>& rows) { original_files_->set_rows(values_of(rows)); }
void SettingsWindow::set_program_tab(int value) { assign(program_tab_, value, &SettingsWindow::program_tabChanged); }
void SettingsWindow::set_program_dialog_open(bool value) { assign(program_dialog_open_, value, &SettingsWindow::program_dialog_openChanged); }
void SettingsWindow::set_program_dialog_title(const QString& value) { assign(program_dialog_title_, value, &SettingsWindow::program_dialog_titleChanged); }
void SettingsWindow::set_program_dialog_name(const QString& value) { assign(program_dialog_name_, value, &SettingsWindow::program_dialog_nameChanged); }
void SettingsWindow::set_set_dialog_open(bool value) { assign(set_dialog_open_, value, &SettingsWindow::set_dialog_openChanged); }
void SettingsWindow::set_set_dialog_title(const QString& value) { assign(set_dialog_title_, value, &SettingsWindow::set_dialog_titleChanged); }
void SettingsWindow::set_set_dialog_name(const QString& value) { assign(set_dialog_name_, value, &SettingsWindow::set_dialog_nameChanged); }
void SettingsWindow::set_set_dialog_is_default(bool value) { assign(set_dialog_is_default_, value, &SettingsWindow::set_dialog_is_defaultChanged); }
void SettingsWindow::set_set_dialog_rows(const std::vector<MappingRow>& rows) { set_dialog_rows_->set_rows(values_of(rows)); }
// A window-level flag like the dialog flags; assign keeps writing true twice from emitting twice.
void SettingsWindow::set_about_open(bool value) { assign(about_open_, value, &SettingsWindow::about_openChanged); }

}  // namespace quendrel
