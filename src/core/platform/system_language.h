#pragma once
// The language of the user's session (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).

namespace quendrel {

// True when the session's first user-interface language is German.
bool system_language_is_german();

}  // namespace quendrel
