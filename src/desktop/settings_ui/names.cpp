/*
 * Checks and derives the names of programs and sets. Both checking functions trim the text first
 * and reject an empty result. They then look for a clash with name_taken, which compares through
 * names_equal and skips the record whose id equals except. unique_set_name uses the same
 * comparison to find a free numbered name.
 */
#include "settings_ui/names.h"

#include <QString>
#include <algorithm>

#include "app/activation_lookup.h"
#include "base/ui_language.h"
#include "base/text_format.h"

namespace quendrel {
namespace {

// Shared by both checks, so an empty program name and an empty set name get the same text.
std::string empty_name_text(UiLanguage language) {
    return bilingual(language, "Bitte einen Namen eingeben.", "Please enter a name.");
}

// Record needs id and name members. With except as nullopt, every id compares unequal to it, so
// every record counts.
template <class Record>
bool name_taken(const std::vector<Record>& records, const std::string& name, std::optional<Id> except) {
    return std::ranges::any_of(records, [&](const Record& record) {
        return record.id != except && names_equal(record.name, name);
    });
}

}  // namespace

// QChar::isSpace is exactly Unicode's White_Space property.
std::string trimmed_name(std::string_view text) {
    // Converts to QString and back, so trimming follows QString::trimmed.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
}

bool names_equal(std::string_view a, std::string_view b) { return names_match(a, b); }

Result<std::string> checked_program_name(UiLanguage language, const std::vector<Program>& programs,
                                         std::string_view text, std::optional<Id> except) {
    std::string name = trimmed_name(text);
    // Text that is empty after trimming, such as "   ", fails before any clash is checked.
    if (name.empty()) return Result<std::string>::failure(empty_name_text(language));
    if (name_taken(programs, name, except))
        return Result<std::string>::failure(fill(
            bilingual(language, "Ein Programm „{}“ gibt es bereits.", "A program named “{}” already exists."), {name}));
    return name;
}

Result<std::string> checked_set_name(UiLanguage language, const Program& program, std::string_view text,
                                     std::optional<Id> except) {
    std::string name = trimmed_name(text);
    if (name.empty()) return Result<std::string>::failure(empty_name_text(language));
    // Only this program's sets count; a set in another program may have the same name.
    if (name_taken(program.sets, name, except))
        return Result<std::string>::failure(
            fill(bilingual(language, "Ein Configset „{}“ gibt es in diesem Programm bereits.",
                           "A config set named “{}” already exists in this program."),
                 {name}));
    return name;
}

std::string unique_set_name(const Program& program, const std::string& base) {
    if (!name_taken(program.sets, base, std::nullopt)) return base;
    // Example: with sets "Work" and "Work 2", base "Work" gives "Work 3". The loop has no bound of
    // its own and ends at the first number no set uses.
    for (int number = 2;; ++number) {
        std::string candidate = base + " " + std::to_string(number);
        if (!name_taken(program.sets, candidate, std::nullopt)) return candidate;
    }
}

}  // namespace quendrel
