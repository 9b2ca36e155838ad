/*
 * Checks same_source against a table of name pairs, each run in both argument orders, so the
 * comparison must give the same answer either way. By the table, doubled or leading slashes, a
 * trailing slash and "." parts fold away, while letter case, a missing root and ".." parts keep
 * two names apart.
 */
#include "switcher/source_compare.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(SameSource, ComparesNameByName) {
    struct Case {
        std::optional<std::string> a, b;
        bool same;
    };
    // An absent name matches only another absent one, and "/x/../sets/a.ini" differs from
    // "/sets/a.ini" because ".." is left unresolved.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true},
        {std::nullopt, "/sets/a.ini", false},
        {"/sets/a.ini", std::nullopt, false},
        {"/sets/a.ini", "/sets/a.ini", true},
        {"/sets/a.ini", "/sets/b.ini", false},
        {"/sets//a.ini", "/sets/a.ini", true},
        {"/sets/a/", "/sets/a", true},
        {"/sets/./a.ini", "/sets/a.ini", true},
        {"//sets/a.ini", "/sets/a.ini", true},
        {"/Sets/a.ini", "/sets/a.ini", false},
        {"sets/a.ini", "/sets/a.ini", false},
        {"/x/../sets/a.ini", "/sets/a.ini", false},
        {"/sets/a.ini", "/sets/a.ini/b", false},
        {"/", "//", true},
        {"", ".", true},
    };
    for (const Case& c : cases) {
        // "(none)" stands in the message for an absent name, so a failing row can still be told
        // apart.
        EXPECT_EQ(same_source(c.a, c.b), c.same) << c.a.value_or("(none)") << " | " << c.b.value_or("(none)");
        EXPECT_EQ(same_source(c.b, c.a), c.same) << c.b.value_or("(none)") << " | " << c.a.value_or("(none)");
    }
}

}  // namespace
}  // namespace quendrel
