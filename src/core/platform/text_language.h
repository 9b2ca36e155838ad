#pragma once
// The language texts are made in: settled by the entry point before anything is worded, changed by
// the window's choice while the tray runs, read from any thread.

#include <atomic>

#include "base/ui_language.h"

namespace quendrel {

class TextLanguage {
public:
    explicit TextLanguage(UiLanguage first = UiLanguage::English) : chosen_(first) {}
    TextLanguage(const TextLanguage&) = delete;
    TextLanguage& operator=(const TextLanguage&) = delete;

    UiLanguage current() const { return chosen_.load(std::memory_order_relaxed); }
    void choose(UiLanguage language) { chosen_.store(language, std::memory_order_relaxed); }

private:
    std::atomic<UiLanguage> chosen_;
};

}  // namespace quendrel
