// The program as end-to-end tests run it: the real program, plus two switches that exist only in this
// build. QUENDREL_TRAY_DUMP names a file that gets the tray's tooltip and menu after every change, so a
// test can read what the tray shows; QUENDREL_BOX_LOG names a file that gets the text of every box
// before the real box shows (for the tray instance: the command line then takes its boxes for answered
// ones); QUENDREL_BOX_ANSWER (ok, yes, no or cancel) answers every box without showing it, for the few
// tests that cannot reach a box with the keyboard.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/message_boxes.h"
#include "platform/tray_icon.h"
#include "settings_ui/window_controller.h"

namespace {

using namespace quendrel;

void write_items(std::ostream& out, const MenuModel& menu, int depth) {
    for (const MenuItem& item : menu) {
        out << std::string(2 * depth, ' ');
        if (item.kind == MenuItem::Kind::Separator) out << "----";
        if (item.kind == MenuItem::Kind::Check) out << (item.checked ? "[x] " : "[ ] ");
        out << item.label << (item.id.empty() ? "" : "  <" + item.id + ">") << "\n";
        write_items(out, item.children, depth + 1);
    }
}

void dump_tray(const std::filesystem::path& path, std::string_view tooltip, const MenuModel& menu) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << tooltip << "\n====\n";
        write_items(out, menu, 0);
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, path, ignored);  // readers never see half a dump
}

bool offers(BoxButtons buttons, BoxAnswer answer) {
    switch (buttons) {
        case BoxButtons::Ok: return answer == BoxAnswer::Ok;
        case BoxButtons::YesNo: return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
        case BoxButtons::YesNoCancel: return answer != BoxAnswer::Ok;
    }
    return false;
}

class AnsweredBoxes : public MessageBoxes {
public:
    explicit AnsweredBoxes(BoxAnswer answer) : answer_(answer) {}

    BoxAnswer show(const BoxParent&, BoxLevel, BoxButtons buttons, const std::string& text) override {
        std::cerr << "Quendrel (box): " << text << std::endl;
        return offers(buttons, answer_) ? answer_ : closed_answer(buttons);
    }

private:
    BoxAnswer answer_;
};

class LoggedBoxes : public MessageBoxes {
public:
    explicit LoggedBoxes(std::filesystem::path log) : log_(std::move(log)) {}

    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override {
        std::ofstream(log_, std::ios::app) << box_level_name(level) << ": " << text << "\n";
        return system_message_boxes().show(parent, level, buttons, text);
    }

private:
    std::filesystem::path log_;
};

std::optional<BoxAnswer> answer_asked_for() {
    const char* value = std::getenv("QUENDREL_BOX_ANSWER");
    if (value == nullptr) return std::nullopt;
    const std::string text = value;
    if (text == "ok") return BoxAnswer::Ok;
    if (text == "yes") return BoxAnswer::Yes;
    if (text == "no") return BoxAnswer::No;
    return BoxAnswer::Cancel;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* dump = std::getenv("QUENDREL_TRAY_DUMP"); dump != nullptr && *dump != '\0') {
        set_tray_observer([path = std::filesystem::path(dump)](std::string_view tooltip, const MenuModel& menu) {
            dump_tray(path, tooltip, menu);
        });
    }
    std::optional<AnsweredBoxes> answered;
    std::optional<LoggedBoxes> logged;
    if (const auto answer = answer_asked_for()) {
        set_message_boxes(&answered.emplace(*answer));
    } else if (const char* log = std::getenv("QUENDREL_BOX_LOG"); log != nullptr && *log != '\0') {
        set_message_boxes(&logged.emplace(log));
    }
    WindowController window;
    const int code =
        run_application(argc > 0 ? argv[0] : "quendrel", std::vector<std::string>(argv + 1, argv + argc), window);
    set_message_boxes(nullptr);
    return code;
}
