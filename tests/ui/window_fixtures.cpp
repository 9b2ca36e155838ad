/*
 * Builds sample rows for programs, config sets, originals and mappings, and fill_fixture pushes
 * them into a SettingsWindow through its setters to reach one named state. Every fixture first
 * sets the language, the status texts and the program list. "welcome" and "failure" stop there,
 * while the rest select the second program and its "Night mode" set and load sets, originals and
 * mapping before making their own changes. Tests call fill_fixture on a fresh window and then let
 * it settle.
 */
#include "ui/window_fixtures.h"

namespace quendrel::test {

std::vector<ProgramRow> sample_programs() {
    // The second name is long enough to be elided in the sidebar, and the third row has an empty
    // first field. The window frame test expects only row 1 to be truncated.
    return {
        {"Default", "Racing Game", true},
        {"Night mode", "Editor with a rather long program name that does not fit", false},
        {"", "Terminal", true},
    };
}

// Rows are built member by member, so each sets only what differs from MappingRow's defaults. kept
// touches only its original, assigned names a versioned file in another folder, and missing is a
// folder whose version is marked missing.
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

// The hotkey texts use the language's modifier name, Ctrl or Strg, so both languages show the same
// keys. The first set has no hotkey.
std::vector<SetRow> sample_sets(bool english) {
    return {
        {"", "Default", false, false},
        {english ? "Ctrl+Alt+N" : "Strg+Alt+N", "Night mode", true, false},
        {english ? "Ctrl+Alt+1 (in use)" : "Strg+Alt+1 (belegt)", "Racing setup with a name far too long for the list", false, true},
    };
}

std::vector<OriginalRow> sample_originals() {
    return {
        {"%XDG_CONFIG_HOME%/editor", "settings.json", "Night mode", true, false},
        {"%XDG_CONFIG_HOME%/editor", "themes", "", true, true},
        {"%HOME%", ".editorrc", "", false, false},
        {"%XDG_DATA_HOME%/editor/profiles/a-profile-folder-with-a-long-name", "old-profile", "", false, true},
    };
}

// Positional braces fill MappingRow in member order. Reordering members of the same type would
// silently change what these rows mean, with no compile error.
std::vector<MappingRow> sample_mapping() {
    return {
        {"%XDG_CONFIG_HOME%/editor/sets/night", "settings.json", "%XDG_CONFIG_HOME%/editor", "settings.json", false, false, false, false, false},
        {"", "", "%XDG_CONFIG_HOME%/editor", "themes", true, false, true, true, false},
        {"", "", "%HOME%", ".editorrc", false, false, true, true, true},
        {"", "", "%XDG_DATA_HOME%/editor/profiles/a-profile-folder-with-a-long-name", "old-profile", true, false, true, true, true},
    };
}

// Each row is named for the case it shows on the set page. long_name has a folder and a file name
// too wide for their line.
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

// Returns true once the named state is reached. An unknown name returns false only after the
// common part has already been written into the window.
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
    // From here on every fixture starts from the second program, with "Night mode" selected and
    // active among its sets. The name is taken from sample_programs so the header and the list
    // agree.
    window.set_selected_program_index(1);
    window.set_program_name(QString::fromStdString(sample_programs()[1].name));
    window.set_active_set_name("Night mode");
    window.set_default_set_active(false);
    window.set_config_sets(sample_sets(english));
    window.set_selected_set_index(1);
    window.set_selected_set_name("Night mode");
    window.set_selected_set_active(true);
    window.set_selected_set_is_default(false);
    window.set_hotkey_keys({english ? "Ctrl" : "Strg", "Alt", "N"});
    window.set_original_files(sample_originals());
    window.set_mapping_rows(sample_mapping());
    window.set_mapping_summary(english ? "1 of 4 entries replaced" : "1 von 4 Einträgen werden ersetzt");
    if (name == "programs") return true;
    if (name == "original-files") {
        window.set_program_tab(1);
        return true;
    }
    if (name == "recording") {
        window.set_hotkey_recording(true);
        window.set_hotkey_message(english ? "Hotkey Ctrl+Alt+N is already in use by another program."
                                          : "Hotkey Strg+Alt+N ist bereits von einem anderen Programm belegt.");
        return true;
    }
    // Overrides the shared selection with a program that has only its Default set: index 0, no
    // hotkey keys, no originals and no mapping rows.
    if (name == "empty-program") {
        window.set_program_name("Terminal");
        window.set_active_set_name("Default");
        window.set_default_set_active(true);
        window.set_config_sets({{"", "Default", true, false}});
        window.set_selected_set_index(0);
        window.set_selected_set_name("Default");
        window.set_selected_set_is_default(true);
        window.set_hotkey_keys({});
        window.set_original_files({});
        window.set_mapping_rows({});
        window.set_mapping_summary(english ? "Uses all original files" : "Verwendet alle Originaldateien");
        return true;
    }
    // Shows the same set as the base state, but not active, and with the six cases of
    // sample_mapping_rows instead of sample_mapping.
    if (name == "config-sets") {
        window.set_selected_set_name("Night mode");
        window.set_selected_set_active(false);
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
        window.set_set_dialog_rows(sample_set_dialog_rows());
        window.set_set_dialog_open(true);
        return true;
    }
    // Differs from "set-dialog" only in marking the edited set as the default one.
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
