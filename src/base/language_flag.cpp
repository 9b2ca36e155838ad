#include "base/language_flag.h"

#include <atomic>

namespace quendrel {
namespace {
// Written by start-up, the command line and the window's language choice; read from any thread.
std::atomic<bool> english_flag{true};
}  // namespace

bool ui_language_english() { return english_flag.load(std::memory_order_relaxed); }

void set_ui_language_english(bool english) { english_flag.exchange(english); }

UiLanguage ui_language() { return ui_language_english() ? UiLanguage::English : UiLanguage::German; }

std::string bilingual(std::string_view german, std::string_view english) {
    return bilingual(ui_language(), german, english);
}

}  // namespace quendrel
