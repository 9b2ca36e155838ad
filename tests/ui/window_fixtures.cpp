#include "ui/window_fixtures.h"

namespace quendrel::test {

std::vector<ProgramRow> sample_programs() {
    return {
        {"Default", "Racing Game", true},
        {"Night mode", "Editor with a rather long program name that does not fit", false},
        {"", "Terminal", true},
    };
}

std::vector<MappingRow> sample_mapping_rows() {
    MappingRow kept{"", "", "%XDG_CONFIG_HOME%/racer", "keybinds.cfg", false, false, true, true, false};
    MappingRow beside{"%XDG_CONFIG_HOME%/racer", "settings night.ini", "%XDG_CONFIG_HOME%/racer",
                      "settings.ini", false, false, false, true, false};
    MappingRow elsewhere{"%HOME%/Backups/racer", "profiles-night", "%XDG_DATA_HOME%/racer", "profiles",
                         true, false, false, false, false};
    MappingRow lost_version{"%HOME%/Backups/racer", "theme night.json", "%XDG_CONFIG_HOME%/racer", "theme.json",
                            false, true, false, false, false};
    MappingRow lost_original{"", "", "%XDG_CACHE_HOME%/racer", "shaders", true, false, true, true, true};
    MappingRow long_name{"", "", "%HOME%/Games/Racing Game/config/profiles/user/controllers/wheel",
                         "a_very_long_controller_mapping_file_name_for_the_steering_wheel.xml", false, false, true,
                         true, false};
    return {kept, beside, elsewhere, lost_version, lost_original, long_name};
}

bool fill_fixture(SettingsWindow& window, const std::string& name, bool english) {
    window.set_ui_english(english);
    window.set_status_text(english ? "Ready" : "Bereit");
    window.set_hotkey_status_text(english ? "Tray and hotkeys available" : "Tray und Hotkeys verfügbar");
    window.set_programs(sample_programs());
    if (name == "welcome") return true;
    if (name == "failure") {
        window.set_status_text(english ? "Could not write the file /home/user/.config/example/a-very-long-path/settings.json: permission denied, please check the folder"
                                       : "Datei /home/user/.config/example/a-very-long-path/settings.json konnte nicht geschrieben werden: Zugriff verweigert, bitte Ordner prüfen");
        window.set_status_ok(false);
        window.set_hotkey_status_text(english ? "Global hotkeys unavailable" : "Globale Hotkeys nicht verfügbar");
        window.set_hotkey_status_ok(false);
        return true;
    }
    window.set_selected_program_index(1);
    window.set_program_name(QString::fromStdString(sample_programs()[1].name));
    window.set_active_set_name("Night mode");
    window.set_default_set_active(false);
    if (name == "programs") return true;
    if (name == "config-sets") {
        window.set_selected_set_name("Night mode");
        window.set_mapping_rows(sample_mapping_rows());
        return true;
    }
    if (name == "name-dialog") {
        window.set_program_dialog_title(english ? "New program" : "Neues Programm");
        window.set_program_dialog_open(true);
        return true;
    }
    if (name == "set-dialog") {
        window.set_set_dialog_title(english ? "Edit config set" : "Configset bearbeiten");
        window.set_set_dialog_name("Night mode");
        window.set_set_dialog_open(true);
        return true;
    }
    if (name == "about") {
        window.set_about_open(true);
        return true;
    }
    return false;
}

}  // namespace quendrel::test
