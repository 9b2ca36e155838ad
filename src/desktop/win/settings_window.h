/*
 * Declares the object the settings QML binds to. Scalar state lives in private members, each with
 * a getter, a setter and a change signal. List state lives in six RowListModel objects created
 * once and published as CONSTANT properties. Bindings to these models therefore stay valid, and
 * only their rows change. Every scalar setter routes through assign to suppress unchanged writes,
 * and the user's actions are further signals declared without bodies.
 */
#pragma once
// The settings window's interface: the state it shows (properties the controller writes, four of
// which the window writes back) and the user's intents it reports (callbacks, as signals). The QML
// reads and invokes only this object; the controller and its tests use it without loading any QML.
// A callback nobody is connected to does nothing. Handlers connect with Qt::QueuedConnection, so that
// a handler that shows a box or rebuilds a list never destroys the item whose click is still running.

#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "win/row_list_model.h"
#include "win/window_rows.h"

namespace quendrel {

// Only autostart_enabled, program_tab, program_dialog_name and set_dialog_name have WRITE; every
// other property is read-only to QML.
class SettingsWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ui_english READ ui_english NOTIFY ui_englishChanged)
    Q_PROPERTY(int language_index READ language_index NOTIFY language_indexChanged)
    Q_PROPERTY(QString version_text READ version_text NOTIFY version_textChanged)
    Q_PROPERTY(quendrel::RowListModel* programs READ programs CONSTANT)
    Q_PROPERTY(int selected_program_index READ selected_program_index NOTIFY selected_program_indexChanged)
    Q_PROPERTY(bool autostart_enabled READ autostart_enabled WRITE set_autostart_enabled NOTIFY autostart_enabledChanged)
    Q_PROPERTY(QString status_text READ status_text NOTIFY status_textChanged)
    Q_PROPERTY(bool status_ok READ status_ok NOTIFY status_okChanged)
    Q_PROPERTY(QString hotkey_status_text READ hotkey_status_text NOTIFY hotkey_status_textChanged)
    Q_PROPERTY(bool hotkey_status_ok READ hotkey_status_ok NOTIFY hotkey_status_okChanged)
    Q_PROPERTY(QString program_name READ program_name NOTIFY program_nameChanged)
    Q_PROPERTY(QString active_set_name READ active_set_name NOTIFY active_set_nameChanged)
    Q_PROPERTY(bool default_set_active READ default_set_active NOTIFY default_set_activeChanged)
    Q_PROPERTY(QString default_set_name READ default_set_name NOTIFY default_set_nameChanged)
    Q_PROPERTY(quendrel::RowListModel* config_sets READ config_sets CONSTANT)
    Q_PROPERTY(int selected_set_index READ selected_set_index NOTIFY selected_set_indexChanged)
    Q_PROPERTY(QString selected_set_name READ selected_set_name NOTIFY selected_set_nameChanged)
    Q_PROPERTY(bool selected_set_active READ selected_set_active NOTIFY selected_set_activeChanged)
    Q_PROPERTY(bool selected_set_is_default READ selected_set_is_default NOTIFY selected_set_is_defaultChanged)
    Q_PROPERTY(QString mapping_summary READ mapping_summary NOTIFY mapping_summaryChanged)
    Q_PROPERTY(quendrel::RowListModel* hotkey_keys READ hotkey_keys CONSTANT)
    Q_PROPERTY(bool hotkey_recording READ hotkey_recording NOTIFY hotkey_recordingChanged)
    Q_PROPERTY(QString hotkey_message READ hotkey_message NOTIFY hotkey_messageChanged)
    Q_PROPERTY(quendrel::RowListModel* mapping_rows READ mapping_rows CONSTANT)
    Q_PROPERTY(quendrel::RowListModel* original_files READ original_files CONSTANT)
    Q_PROPERTY(int program_tab READ program_tab WRITE set_program_tab NOTIFY program_tabChanged)
    Q_PROPERTY(bool program_dialog_open READ program_dialog_open NOTIFY program_dialog_openChanged)
    Q_PROPERTY(QString program_dialog_title READ program_dialog_title NOTIFY program_dialog_titleChanged)
    Q_PROPERTY(QString program_dialog_name READ program_dialog_name WRITE set_program_dialog_name NOTIFY program_dialog_nameChanged)
    Q_PROPERTY(bool set_dialog_open READ set_dialog_open NOTIFY set_dialog_openChanged)
    Q_PROPERTY(QString set_dialog_title READ set_dialog_title NOTIFY set_dialog_titleChanged)
    Q_PROPERTY(QString set_dialog_name READ set_dialog_name WRITE set_set_dialog_name NOTIFY set_dialog_nameChanged)
    Q_PROPERTY(bool set_dialog_is_default READ set_dialog_is_default NOTIFY set_dialog_is_defaultChanged)
    Q_PROPERTY(quendrel::RowListModel* set_dialog_rows READ set_dialog_rows CONSTANT)
    Q_PROPERTY(bool about_open READ about_open NOTIFY about_openChanged)

public:
    // Creates the six models; all other state starts from the member initialisers.
    explicit SettingsWindow(QObject* parent = nullptr);

    bool ui_english() const { return ui_english_; }
    void set_ui_english(bool value);
    int language_index() const { return language_index_; }
    void set_language_index(int value);
    QString version_text() const { return version_text_; }
    void set_version_text(const QString& value);
    // Returns the same model for the window's whole life; set_programs replaces only its rows.
    RowListModel* programs() const { return programs_; }
    void set_programs(const std::vector<ProgramRow>& rows);
    // Starts at -1, below any valid row, unlike selected_set_index, which starts at 0.
    int selected_program_index() const { return selected_program_index_; }
    void set_selected_program_index(int value);
    bool autostart_enabled() const { return autostart_enabled_; }
    void set_autostart_enabled(bool value);
    QString status_text() const { return status_text_; }
    void set_status_text(const QString& value);
    bool status_ok() const { return status_ok_; }
    void set_status_ok(bool value);
    QString hotkey_status_text() const { return hotkey_status_text_; }
    void set_hotkey_status_text(const QString& value);
    bool hotkey_status_ok() const { return hotkey_status_ok_; }
    void set_hotkey_status_ok(bool value);
    QString program_name() const { return program_name_; }
    void set_program_name(const QString& value);
    QString active_set_name() const { return active_set_name_; }
    void set_active_set_name(const QString& value);
    bool default_set_active() const { return default_set_active_; }
    void set_default_set_active(bool value);
    QString default_set_name() const { return default_set_name_; }
    void set_default_set_name(const QString& value);
    RowListModel* config_sets() const { return config_sets_; }
    void set_config_sets(const std::vector<SetRow>& rows);
    int selected_set_index() const { return selected_set_index_; }
    void set_selected_set_index(int value);
    QString selected_set_name() const { return selected_set_name_; }
    void set_selected_set_name(const QString& value);
    bool selected_set_active() const { return selected_set_active_; }
    void set_selected_set_active(bool value);
    bool selected_set_is_default() const { return selected_set_is_default_; }
    void set_selected_set_is_default(bool value);
    QString mapping_summary() const { return mapping_summary_; }
    void set_mapping_summary(const QString& value);
    // One-field rows named key, one per key string.
    RowListModel* hotkey_keys() const { return hotkey_keys_; }
    void set_hotkey_keys(const std::vector<std::string>& rows);
    bool hotkey_recording() const { return hotkey_recording_; }
    void set_hotkey_recording(bool value);
    QString hotkey_message() const { return hotkey_message_; }
    void set_hotkey_message(const QString& value);
    RowListModel* mapping_rows() const { return mapping_rows_; }
    void set_mapping_rows(const std::vector<MappingRow>& rows);
    RowListModel* original_files() const { return original_files_; }
    void set_original_files(const std::vector<OriginalRow>& rows);
    // Also written by QML, through the same assign, so a tab switch the window reports back does
    // not emit twice.
    int program_tab() const { return program_tab_; }
    void set_program_tab(int value);
    bool program_dialog_open() const { return program_dialog_open_; }
    void set_program_dialog_open(bool value);
    QString program_dialog_title() const { return program_dialog_title_; }
    void set_program_dialog_title(const QString& value);
    // QML writes this while the dialog is edited; save_program_dialog carries its own name
    // argument.
    QString program_dialog_name() const { return program_dialog_name_; }
    void set_program_dialog_name(const QString& value);
    bool set_dialog_open() const { return set_dialog_open_; }
    void set_set_dialog_open(bool value);
    QString set_dialog_title() const { return set_dialog_title_; }
    void set_set_dialog_title(const QString& value);
    QString set_dialog_name() const { return set_dialog_name_; }
    void set_set_dialog_name(const QString& value);
    bool set_dialog_is_default() const { return set_dialog_is_default_; }
    void set_set_dialog_is_default(bool value);
    RowListModel* set_dialog_rows() const { return set_dialog_rows_; }
    void set_set_dialog_rows(const std::vector<MappingRow>& rows);
    bool about_open() const { return about_open_; }
    void set_about_open(bool value);

signals:
    // Notify signals, emitted only from assign when a stored value changes. The CONSTANT model
    // properties have none, because their objects never change.
    void ui_englishChanged();
    void language_indexChanged();
    void version_textChanged();
    void selected_program_indexChanged();
    void autostart_enabledChanged();
    void status_textChanged();
    void status_okChanged();
    void hotkey_status_textChanged();
    void hotkey_status_okChanged();
    void program_nameChanged();
    void active_set_nameChanged();
    void default_set_activeChanged();
    void default_set_nameChanged();
    void selected_set_indexChanged();
    void selected_set_nameChanged();
    void selected_set_activeChanged();
    void selected_set_is_defaultChanged();
    void mapping_summaryChanged();
    void hotkey_recordingChanged();
    void hotkey_messageChanged();
    void program_tabChanged();
    void program_dialog_openChanged();
    void program_dialog_titleChanged();
    void program_dialog_nameChanged();
    void set_dialog_openChanged();
    void set_dialog_titleChanged();
    void set_dialog_nameChanged();
    void set_dialog_is_defaultChanged();
    void about_openChanged();

    // Callbacks: the user's intents, handled by the controller.
    void select_program(int index);
    void new_program();
    void program_menu_action(int action);
    // Passes the name as an argument instead of relying on program_dialog_name.
    void save_program_dialog(const QString& name);
    void close_program_dialog();
    void add_original_file();
    void add_original_folder();
    void open_original_file(int row);
    void show_original_in_explorer(int row);
    void remove_original_file(int row);
    void select_set(int index);
    void new_set();
    void edit_set();
    void set_menu_action(int action);
    void activate_set();
    void open_mapped_original(int row);
    void show_mapped_original_in_explorer(int row);
    void open_set_version(int row);
    void show_set_version_in_explorer(int row);
    void reassign_set_version(int row);
    void start_hotkey_capture();
    void cancel_hotkey_capture();
    void clear_hotkey();
    void open_row_file(int row);
    void choose_row_file(int row);
    void copy_original_for_row(int row);
    void reset_row_to_original(int row);
    // Like save_program_dialog, it carries the name as an argument.
    void save_set_dialog(const QString& name);
    void close_set_dialog();
    // enable is the requested state, not yet the stored autostart_enabled, which stays with the
    // controller to set.
    void autostart_toggled(bool enable);
    void language_selected(int language);
    void open_help();
    void show_about();
    void close_about();
    void open_url(const QString& url);
    void open_license();
    void open_third_party_licenses();

private:
    // Compares with ==, stores, then emits through the member-function pointer. A repeated value
    // emits nothing, so a write-back of the same value does not trigger its bindings again.
    template <class T, class Changed>
    void assign(T& member, const T& value, Changed changed) {
        if (member == value) return;
        member = value;
        emit(this->*changed)();
    }

    // Starts false, in line with the German initial status text.
    bool ui_english_ = false;
    int language_index_ = 0;
    // QUENDREL_VERSION must be a string literal at build time, since QStringLiteral accepts only a
    // literal.
    QString version_text_ = QStringLiteral(QUENDREL_VERSION);
    // Owned through Qt parenting, so this class never deletes it itself; set once by the
    // constructor.
    RowListModel* programs_;
    int selected_program_index_ = -1;
    bool autostart_enabled_ = false;
    // The window starts with the status "Bereit" marked as ok.
    QString status_text_ = QStringLiteral("Bereit");
    bool status_ok_ = true;
    QString hotkey_status_text_;
    bool hotkey_status_ok_ = true;
    QString program_name_;
    QString active_set_name_;
    // Before the controller writes anything, the default set counts as active and is named
    // "Default".
    bool default_set_active_ = true;
    QString default_set_name_ = QStringLiteral("Default");
    RowListModel* config_sets_;
    int selected_set_index_ = 0;
    QString selected_set_name_;
    bool selected_set_active_ = false;
    bool selected_set_is_default_ = false;
    QString mapping_summary_;
    // Filled by set_hotkey_keys with single-field rows.
    RowListModel* hotkey_keys_;
    bool hotkey_recording_ = false;
    QString hotkey_message_;
    RowListModel* mapping_rows_;
    RowListModel* original_files_;
    int program_tab_ = 0;
    bool program_dialog_open_ = false;
    QString program_dialog_title_;
    QString program_dialog_name_;
    bool set_dialog_open_ = false;
    QString set_dialog_title_;
    QString set_dialog_name_;
    bool set_dialog_is_default_ = false;
    // Shares the mapping fields, so the same delegates can show both lists.
    RowListModel* set_dialog_rows_;
    bool about_open_ = false;
};

}  // namespace quendrel
