#include "ui/window_fixtures.h"

namespace quendrel::test {

std::vector<ProgramRow> sample_programs() {
    return {
        {"Default", "Racing Game", true},
        {"Night mode", "Editor with a rather long program name that does not fit", false},
        {"", "Terminal", true},
    };
}

std::vector<MappingRow> sample_set_dialog_rows() {
    MappingRow kept;
    kept.original_folder = "%XDG_CONFIG_HOME%/editor";
    kept.original_file_name = "settings.json";
    MappingRow assigned;
    assigned.original_folder = "%HOME%/.game";
    assigned.original_file_name = "graphics.ini";
    assigned.set_folder = "%HOME%/versions/night";
    assigned.set_file_name = "graphics-night.ini";
    assigned.uses_original = false;
    assigned.same_folder = false;
    MappingRow missing;
    missing.original_folder = "%XDG_CONFIG_HOME%";
    missing.original_file_name = "a-folder-with-a-rather-long-name-that-will-not-fit-into-its-line";
    missing.is_folder = true;
    missing.set_folder = "%XDG_CONFIG_HOME%";
    missing.set_file_name = "themes-night";
    missing.set_file_missing = true;
    missing.uses_original = false;
    return {kept, assigned, missing};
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
    if (name == "name-dialog") {
        window.set_program_dialog_title(english ? "New program" : "Neues Programm");
        window.set_program_dialog_open(true);
        return true;
    }
    if (name == "set-dialog") {
        window.set_set_dialog_title(english ? "Edit config set" : "Configset bearbeiten");
        window.set_set_dialog_name("Night mode");
        window.set_set_dialog_rows(sample_set_dialog_rows());
        window.set_set_dialog_open(true);
        return true;
    }
    if (name == "default-set-dialog") {
        window.set_set_dialog_title(english ? "Edit config set" : "Configset bearbeiten");
        window.set_set_dialog_name("Default");
        window.set_set_dialog_is_default(true);
        window.set_set_dialog_rows(sample_set_dialog_rows());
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
