#pragma once
// A journal's whole text at once, as the journal file gets it piece by piece.

#include <string>

#include "switcher/switch_journal_file.h"

namespace quendrel::testing {

// Throws as JournalText does.
inline std::string serialize_journal(const SwitchJournal& journal) {
    JournalText text(journal);
    std::string whole;
    for (std::string_view piece = text.next(); !piece.empty(); piece = text.next()) whole += piece;
    return whole;
}

}  // namespace quendrel::testing
