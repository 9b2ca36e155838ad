/*
 * Builds the test-only substitutes from environment variables when TestHooks is constructed. A
 * tray dump observer rewrites a whole file for each tray change. Boxes are either answered at once
 * from QUENDREL_BOX_ANSWER or logged to QUENDREL_BOX_LOG and then shown by the real boxes; when
 * both are set, the answer wins.
 */
#include "test_hooks.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "platform/message_boxes.h"
#include "platform/tray_icon.h"

namespace quendrel {
namespace {

void write_items(std::ostream& out, const MenuModel& menu, int depth) {
    for (const MenuItem& item : menu) {
        // Indents two spaces per level, so an item two submenus deep starts with four spaces.
        out << std::string(2 * depth, ' ');
        if (item.kind == MenuItem::Kind::Separator) out << "----";
        if (item.kind == MenuItem::Kind::Check) out << (item.checked ? "[x] " : "[ ] ");
        // A shortcut follows after a tab and a non-empty id in angle brackets; a check item is
        // preceded by "[x] " or "[ ] ".
        out << item.label << (item.shortcut.empty() ? "" : "\t" + item.shortcut)
            << (item.id.empty() ? "" : "  <" + item.id + ">") << "\n";
        write_items(out, item.children, depth + 1);
    }
}

void dump_tray(const std::filesystem::path& path, std::string_view tooltip, const MenuModel& menu) {
    // For a dump path "tray.txt" the text first goes to "tray.txt.tmp".
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The stream's scope ends before the rename, so the file is flushed and closed when it is
        // moved.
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
        // A box with Yes, No and Cancel accepts every answer except Ok.
        case BoxButtons::YesNoCancel: return answer != BoxAnswer::Ok;
    }
    return false;
}

class AnsweredBoxes : public MessageBoxes {
public:
    explicit AnsweredBoxes(BoxAnswer answer) : answer_(answer) {}

    BoxAnswer show(const BoxParent&, BoxLevel, BoxButtons buttons, const std::string& text) override {
        std::cerr << "Quendrel (box): " << text << std::endl;
        // An answer the box does not offer is replaced by closed_answer for those buttons, as if
        // the box had been closed.
        return offers(buttons, answer_) ? answer_ : closed_answer(buttons);
    }

private:
    BoxAnswer answer_;
};

class LoggedBoxes : public MessageBoxes {
public:
    LoggedBoxes(std::filesystem::path log, MessageBoxes& shown) : log_(std::move(log)), shown_(shown) {}

    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override {
        // The log file is opened for appending on each box, and the line is written before the
        // real box shows.
        std::ofstream(log_, std::ios::app) << box_level_name(level) << ": " << text << "\n";
        return shown_.show(parent, level, buttons, text);
    }

private:
    std::filesystem::path log_;
    MessageBoxes& shown_;
};

std::optional<BoxAnswer> answer_asked_for() {
    const char* value = std::getenv("QUENDREL_BOX_ANSWER");
    if (value == nullptr) return std::nullopt;
    const std::string text = value;
    // Only lowercase "ok", "yes" and "no" are recognized; any other text, in any case, answers
    // Cancel.
    if (text == "ok") return BoxAnswer::Ok;
    if (text == "yes") return BoxAnswer::Yes;
    if (text == "no") return BoxAnswer::No;
    return BoxAnswer::Cancel;
}

const char* named(const char* variable) {
    const char* value = std::getenv(variable);
    // An empty value counts as unset, so an empty dump or log name turns that hook off.
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

TestHooks::TestHooks(MessageBoxes& real_boxes) : real_boxes_(real_boxes) {
    if (const char* dump = named("QUENDREL_TRAY_DUMP")) {
        tray_observer_ = [path = std::filesystem::path(dump)](std::string_view tooltip, const MenuModel& menu) {
            dump_tray(path, tooltip, menu);
        };
    }
    // A requested answer takes precedence over the box log; with neither, boxes_ stays empty and
    // the real boxes are used.
    if (const auto answer = answer_asked_for()) {
        boxes_ = std::make_unique<AnsweredBoxes>(*answer);
    } else if (const char* log = named("QUENDREL_BOX_LOG")) {
        boxes_ = std::make_unique<LoggedBoxes>(log, real_boxes);
    }
}

TestHooks::~TestHooks() = default;

}  // namespace quendrel
