/*
 * Checks copy_name, which builds a copy's file name by putting " (label)" before the last
 * extension, or " (label N)" when N is above 1. A name with no dot, or whose only dot is the
 * leading one, gets the label at its end. A trailing dot counts as an empty extension, and in
 * "archive.tar.gz" only ".gz" is treated as the extension. Each NameCase drives one parameterized
 * run.
 */
#include <gtest/gtest.h>

#include "ops/version_copy.h"

namespace quendrel {
namespace {

struct NameCase {
    const char* original;
    const char* label;
    int number;
    const char* copy;
};

class CopyName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CopyName, TheLabelGoesBeforeTheLastExtension) {
    EXPECT_EQ(copy_name(GetParam().original, GetParam().label, GetParam().number), GetParam().copy);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyName,
                         ::testing::Values(NameCase{"app.ini", "Copy", 1, "app (Copy).ini"},
                                           NameCase{"app.ini", "Copy", 2, "app (Copy 2).ini"},
                                           NameCase{"app.ini", "Kopie", 3, "app (Kopie 3).ini"},
                                           NameCase{"settings", "Copy", 1, "settings (Copy)"},
                                           NameCase{".config", "Copy", 1, ".config (Copy)"},
                                           NameCase{".config.bak", "Copy", 1, ".config (Copy).bak"},
                                           NameCase{"conf.d", "Copy", 1, "conf (Copy).d"},
                                           NameCase{"archive.tar.gz", "Copy", 1, "archive.tar (Copy).gz"},
                                           NameCase{"trailing.", "Copy", 1, "trailing (Copy)."}));

}  // namespace
}  // namespace quendrel
