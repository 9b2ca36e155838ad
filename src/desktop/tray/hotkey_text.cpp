/*
 * Turns hotkey text into a ParsedHotkey and back into display text, all from one table of four
 * modifiers. Each table row pairs a modifier bit with its HotkeyModifiers flag, its accepted
 * spellings and its two display names. parse_hotkey splits on "+", matches modifiers through
 * modifier_named, takes the single remaining piece as the key and hands bits and key to
 * hotkey_of_bits. hotkey_of_keys reaches the same result from held flags. The display functions
 * reuse the spelling lookup without validating, and hotkey_combination turns the bits back into
 * flags.
 */
#include "tray/hotkey_text.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "base/ui_language.h"
#include "platform/hotkey_keys.h"

namespace quendrel {
namespace {

// One table row: bit goes into the mask, and held points at the matching flag so the row converts
// both ways. The names are the lower-case spellings the parser accepts; canonical is written into
// stored text and english is shown for English.
struct Modifier {
    std::uint32_t bit;
    bool HotkeyModifiers::*held;
    std::array<const char*, 3> names;  // lower case; unused slots empty
    const char* canonical;
    const char* english;
};

// In canonical order.
constexpr std::array<Modifier, 4> modifiers{{
    {hotkey_ctrl, &HotkeyModifiers::ctrl, {"strg", "ctrl", "control"}, "Strg", "Ctrl"},
    {hotkey_alt, &HotkeyModifiers::alt, {"alt", "", ""}, "Alt", "Alt"},
    {hotkey_shift, &HotkeyModifiers::shift, {"umschalt", "umsch", "shift"}, "Umschalt", "Shift"},
    {hotkey_win, &HotkeyModifiers::win, {"win", "super", "meta"}, "Win", "Win"},
}};

// Expects lower-cased text and returns the first row with an equal spelling, for example "umsch"
// finds the Shift row. Empty slots are skipped, so an empty piece never matches Alt's unused
// names.
const Modifier* modifier_named(const QString& lowered) {
    for (const Modifier& modifier : modifiers)
        for (const char* name : modifier.names)
            if (*name != '\0' && lowered == QLatin1String(name)) return &modifier;
    return nullptr;
}

// `bits` and `key` name a hotkey: at least one modifier and a key of the table.
ParsedHotkey hotkey_of_bits(std::uint32_t bits, HotkeyKey key) {
    // Table order, not input order, fixes the text, so "shift+ctrl+k" and "Strg+Umschalt+K" both
    // yield "Strg+Umschalt+" and then the key name.
    std::string canonical;
    for (const Modifier& modifier : modifiers)
        if (bits & modifier.bit) canonical += std::string(modifier.canonical) + "+";
    // The mask sits above bit 16 and the key below it: Ctrl (0x0008) with key k gives 0x80000 | k.
    return ParsedHotkey{bits, bits << 16 | key, key, canonical + hotkey_key_name(key)};
}

std::string quoted(UiLanguage language, const QString& piece) {
    std::string text = piece.toStdString();
    return bilingual(language, "„" + text + "“", "“" + text + "”");
}

}  // namespace

// Empty pieces, as in "Ctrl++K", are skipped, and a repeated modifier only sets its bit again.
// Matching ignores case because both lookups get lower-cased text. The first error found is
// returned.
Result<ParsedHotkey> parse_hotkey(UiLanguage language, std::string_view text) {
    using Parsed = Result<ParsedHotkey>;
    std::uint32_t bits = 0;
    HotkeyKey key = 0;
    for (const QString& raw : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QLatin1Char('+'))) {
        QString piece = raw.trimmed();
        if (piece.isEmpty()) continue;
        QString lowered = piece.toLower();
        if (const Modifier* modifier = modifier_named(lowered)) {
            bits |= modifier->bit;
            continue;
        }
        // A key is already set, so this piece is a second key and is reported before any check of
        // whether it is known.
        if (key != 0)
            return Parsed::failure(bilingual(language, "Nur eine Taste neben Strg/Alt/Umschalt/Win erlaubt: ",
                                             "Only one key besides Ctrl/Alt/Shift/Win is allowed: ") +
                                   quoted(language, piece));
        key = hotkey_key_named(lowered.toStdString());
        if (key == 0)
            return Parsed::failure(bilingual(language, "Unbekannte Taste: ", "Unknown key: ") +
                                   quoted(language, piece));
    }
    // Checked before the modifier rule, so "Ctrl" alone reports the missing key and "K" alone
    // reports the missing modifier.
    if (key == 0) return Parsed::failure(bilingual(language, "Keine Taste angegeben.", "No key specified."));
    if (bits == 0)
        return Parsed::failure(bilingual(language,
                                         "Mindestens eine Zusatztaste (Strg, Alt, Umschalt oder Win) ist nötig.",
                                         "At least one modifier key (Ctrl, Alt, Shift or Win) is required."));
    return hotkey_of_bits(bits, key);
}

// An empty name from hotkey_key_name marks a key outside the table.
std::optional<ParsedHotkey> hotkey_of_keys(const HotkeyModifiers& held, HotkeyKey key) {
    std::uint32_t bits = 0;
    for (const Modifier& modifier : modifiers)
        if (held.*modifier.held) bits |= modifier.bit;
    if (bits == 0 || hotkey_key_name(key).empty()) return std::nullopt;
    return hotkey_of_bits(bits, key);
}

// Unlike parse_hotkey, this keeps empty pieces and unknown keys, so invalid text still shows as
// typed. Only modifier spellings are replaced: in German, "ctrl + k" gives "Strg" and "k".
std::vector<std::string> hotkey_display_tokens(UiLanguage language, std::string_view text) {
    std::vector<std::string> tokens;
    for (const QString& raw : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QLatin1Char('+'))) {
        QString piece = raw.trimmed();
        const Modifier* modifier = modifier_named(piece.toLower());
        tokens.push_back(modifier ? bilingual(language, modifier->canonical, modifier->english) : piece.toStdString());
    }
    return tokens;
}

// QString::split returns at least one piece even for empty text, so front() always exists and
// empty input gives an empty string.
std::string format_hotkey(UiLanguage language, std::string_view text) {
    std::vector<std::string> tokens = hotkey_display_tokens(language, text);
    std::string joined = tokens.front();
    for (std::size_t i = 1; i < tokens.size(); ++i) joined += "+" + tokens[i];
    return joined;
}

// Reverses the mask building of hotkey_of_keys; id and key pass through unchanged.
HotkeyCombination hotkey_combination(const ParsedHotkey& hotkey) {
    HotkeyModifiers held;
    for (const Modifier& modifier : modifiers) held.*modifier.held = (hotkey.modifiers & modifier.bit) != 0;
    return {hotkey.id, held, hotkey.key};
}

}  // namespace quendrel
