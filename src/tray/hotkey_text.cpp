/*
 * Parses the hotkey text users type, such as "ctrl+shift+f5", into modifier bits, a one-byte key
 * number, an id and a canonical German spelling. It also maps those numbers on to the key codes
 * and modifier flags the global hotkey facility takes. Modifier and key names are matched
 * case-insensitively against the modifiers table and key_named, and messages come out in German or
 * English by UiLanguage. hotkey_display_tokens and format_hotkey only respell modifier names for
 * display and leave other pieces as typed.
 */
#include "tray/hotkey_text.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "base/ui_language.h"

namespace quendrel {
namespace {

struct Modifier {
    std::uint32_t bit;
    std::array<const char*, 3> names;  // lower case; unused slots empty
    const char* canonical;
    const char* english;
};

// In canonical order.
constexpr std::array<Modifier, 4> modifiers{{
    {hotkey_ctrl, {"strg", "ctrl", "control"}, "Strg", "Ctrl"},
    {hotkey_alt, {"alt", "", ""}, "Alt", "Alt"},
    {hotkey_shift, {"umschalt", "umsch", "shift"}, "Umschalt", "Shift"},
    {hotkey_win, {"win", "super", "meta"}, "Win", "Win"},
}};

// Matches the already lower-cased piece against every spelling of every modifier. Null means the
// piece is not a modifier, and parse_hotkey then treats it as the key.
const Modifier* modifier_named(const QString& lowered) {
    for (const Modifier& modifier : modifiers)
        for (const char* name : modifier.names)
            if (*name != '\0' && lowered == QLatin1String(name)) return &modifier;
    return nullptr;
}

struct Key {
    std::string display;
    std::uint8_t number;
};

// Digits only, at least one, no more than 255.
std::optional<unsigned> small_number(const QString& digits) {
    if (digits.isEmpty()) return std::nullopt;
    unsigned value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Checking after each digit keeps the value bounded: "300" fails at 300, while leading
        // zeros pass, so "f007" reads as 7.
        if (value > 255) return std::nullopt;
    }
    return value;
}

std::optional<Key> key_named(const QString& lowered) {
    // Key numbers by kind: letters A-Z give 19-44, digits 0-9 give 5-14, F1-F24 give 160-183 and
    // Num0-Num9 give 84-93, the ranges hotkey_virtual_key maps back. For example, "q" gives 19 +
    // 16 = 35.
    if (lowered.size() == 1 && lowered[0] >= QLatin1Char('a') && lowered[0] <= QLatin1Char('z')) {
        char letter = static_cast<char>(lowered[0].unicode() - 'a' + 'A');
        return Key{std::string(1, letter), static_cast<std::uint8_t>(19 + (letter - 'A'))};
    }
    if (lowered.size() == 1 && lowered[0] >= QLatin1Char('0') && lowered[0] <= QLatin1Char('9')) {
        char digit = static_cast<char>(lowered[0].unicode());
        return Key{std::string(1, digit), static_cast<std::uint8_t>(5 + (digit - '0'))};
    }
    // "f" alone or "f25" falls through to the "num" check and ends as an unknown key.
    if (lowered.startsWith(QLatin1Char('f'))) {
        std::optional<unsigned> number = small_number(lowered.mid(1));
        if (number && *number >= 1 && *number <= 24)
            return Key{"F" + std::to_string(*number), static_cast<std::uint8_t>(159 + *number)};
    }
    if (lowered.startsWith(QLatin1String("num"))) {
        std::optional<unsigned> number = small_number(lowered.mid(3));
        if (number && *number <= 9) return Key{"Num" + std::to_string(*number), static_cast<std::uint8_t>(84 + *number)};
    }
    return std::nullopt;
}

// German text gets low-high quotes, English text gets curly ones.
std::string quoted(UiLanguage language, const QString& piece) {
    std::string text = piece.toStdString();
    return bilingual(language, "„" + text + "“", "“" + text + "”");
}

}  // namespace

Result<ParsedHotkey> parse_hotkey(UiLanguage language, std::string_view text) {
    using Parsed = Result<ParsedHotkey>;
    std::uint32_t bits = 0;
    std::optional<Key> key;
    for (const QString& raw : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QLatin1Char('+'))) {
        QString piece = raw.trimmed();
        // Empty pieces are skipped, so "Ctrl++A" and a trailing "+" still parse; a repeated
        // modifier only sets its bit again.
        if (piece.isEmpty()) continue;
        QString lowered = piece.toLower();
        if (const Modifier* modifier = modifier_named(lowered)) {
            bits |= modifier->bit;
            continue;
        }
        // A second non-modifier piece is refused wherever it stands; modifiers may come before or
        // after the key.
        if (key)
            return Parsed::failure(bilingual(language, "Nur eine Taste neben Strg/Alt/Umschalt/Win erlaubt: ",
                                             "Only one key besides Ctrl/Alt/Shift/Win is allowed: ") +
                                   quoted(language, piece));
        key = key_named(lowered);
        if (!key)
            return Parsed::failure(bilingual(language, "Unbekannte Taste: ", "Unknown key: ") +
                                   quoted(language, piece));
    }
    if (!key) return Parsed::failure(bilingual(language, "Keine Taste angegeben.", "No key specified."));
    if (bits == 0)
        return Parsed::failure(bilingual(language,
                                         "Mindestens eine Zusatztaste (Strg, Alt, Umschalt oder Win) ist nötig.",
                                         "At least one modifier key (Ctrl, Alt, Shift or Win) is required."));
    // Modifiers are written in table order and the key last, so "shift+ctrl+f5" becomes
    // "Strg+Umschalt+F5" whatever the typed order.
    std::string canonical;
    for (const Modifier& modifier : modifiers)
        if (bits & modifier.bit) canonical += std::string(modifier.canonical) + "+";
    // The key number fills the low byte and the modifier bits start at bit 16, so each combination
    // gets its own id; for F5 the key number is 164.
    return ParsedHotkey{bits, bits << 16 | key->number, key->number, canonical + key->display};
}

std::vector<std::string> hotkey_display_tokens(UiLanguage language, std::string_view text) {
    std::vector<std::string> tokens;
    // Unlike parse_hotkey, empty pieces are kept, and non-modifier pieces stay as typed, trimmed
    // but not upper-cased.
    for (const QString& raw : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QLatin1Char('+'))) {
        QString piece = raw.trimmed();
        const Modifier* modifier = modifier_named(piece.toLower());
        tokens.push_back(modifier ? bilingual(language, modifier->canonical, modifier->english) : piece.toStdString());
    }
    return tokens;
}

std::string format_hotkey(UiLanguage language, std::string_view text) {
    std::vector<std::string> tokens = hotkey_display_tokens(language, text);
    // Splitting yields at least one piece even for empty text, so front() has an element; in
    // German, "ctrl+q" formats as "Strg+q".
    std::string joined = tokens.front();
    for (std::size_t i = 1; i < tokens.size(); ++i) joined += "+" + tokens[i];
    return joined;
}

std::uint16_t hotkey_virtual_key(std::uint8_t key) {
    // Inverse of key_named's numbering onto the captured key table's codes: 35 (Q) gives 0x41 + 16
    // = 0x51, 160 (F1) gives 0x70, and any other number gives 0.
    if (key >= 19 && key <= 44) return static_cast<std::uint16_t>(0x41 + (key - 19));
    if (key >= 5 && key <= 14) return static_cast<std::uint16_t>(0x30 + (key - 5));
    if (key >= 160 && key <= 183) return static_cast<std::uint16_t>(0x70 + (key - 160));
    if (key >= 84 && key <= 93) return static_cast<std::uint16_t>(0x60 + (key - 84));
    return 0;
}

HotkeyCombination hotkey_combination(const ParsedHotkey& hotkey) {
    // Splits the bit mask into the four held-modifier flags; the id is passed on unchanged.
    HotkeyModifiers held{(hotkey.modifiers & hotkey_ctrl) != 0, (hotkey.modifiers & hotkey_alt) != 0,
                         (hotkey.modifiers & hotkey_shift) != 0, (hotkey.modifiers & hotkey_win) != 0};
    return {hotkey.id, held, hotkey_virtual_key(hotkey.key)};
}

}  // namespace quendrel
