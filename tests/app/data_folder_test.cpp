// The data folder is checked before anything in it is read: what keeps the check from telling who may
// write to it is a refusal that names the system's own words.

#include "app/data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fake/faulty_file_ops.h"
#include "support/real_files.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

TEST(DataFolder, OneWhoseAccessListCannotBeReadIsRefusedWithTheCause) {
    struct Case {
        int error;
        const char* said;
    };
    for (const Case& c : {Case{EIO, "The drive reported an input/output error."},
                          Case{ENOMEM, "There is not enough memory."}}) {
        TempFolder data;
        FaultyFileOps ops(real_files());
        ops.fail_matching(FileOp::ListedWriters, data.path(), c.error);
        const auto prepared = prepare_data_folder(ops, ::geteuid(), UiLanguage::English, data.path());
        ASSERT_FALSE(prepared) << c.said;
        EXPECT_EQ(prepared.error(), "The data folder " + data.path().native() +
                                        " cannot be used: its access list cannot be read (" + c.said + ").");
    }
}

}  // namespace
}  // namespace quendrel::testing
