/*
 * Looks up a program, then a set within it, by decimal id or by name, and returns the first record
 * in list order that matches. Name matching tries an ASCII case-insensitive comparison first and
 * falls back to comparing Unicode lower-cased copies.
 */
#include "app/activation_lookup.h"

#include <algorithm>

#include "model/decimal_id.h"
#include "platform/lower_case.h"

namespace quendrel {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

template <class Record>
const Record* find_record(const std::vector<Record>& records, ActivateBy by, std::string_view typed) {
    // The id is parsed once before the loop. If the typed text is no decimal id, nothing can match
    // in id mode and the result is nullptr.
    const auto id = by == ActivateBy::Id ? parse_decimal_id(typed) : std::nullopt;
    for (const Record& record : records) {
        const bool match = by == ActivateBy::Id ? (id && record.id == *id) : names_match(typed, record.name);
        if (match) return &record;
    }
    return nullptr;
}

}  // namespace

bool names_match(std::string_view typed, std::string_view name) {
    // The cheap ASCII comparison runs first; both sides are lower-cased with Unicode rules only
    // when it fails.
    return equal_ignoring_ascii_case(typed, name) || unicode_lower(typed) == unicode_lower(name);
}

const Program* find_program(const std::vector<Program>& programs, ActivateBy by, std::string_view typed) {
    return find_record(programs, by, typed);
}

const ConfigSet* find_set(const Program& program, ActivateBy by, std::string_view typed) {
    return find_record(program.sets, by, typed);
}

}  // namespace quendrel
