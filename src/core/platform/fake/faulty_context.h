#pragma once
// A context for one scope of a test: the clock and data folder of another, with its file operations
// behind a FaultyFileOps that the test arms. What is given this context fails where the test says;
// what is given the other one does not.

#include "platform/core_context.h"
#include "platform/fake/faulty_file_ops.h"

namespace quendrel::testing {

class FaultyContext {
public:
    explicit FaultyContext(const CoreContext& base)
        : ops_(base.files),
          core_{base.clock,
                ops_,
                base.termination,
                base.data_folder,
                std::make_unique<TextLanguage>(base.language()),
                base.journal_folder,
                base.folders,
                base.identity} {}
    FaultyContext(const FaultyContext&) = delete;
    FaultyContext& operator=(const FaultyContext&) = delete;

    const CoreContext& core() const { return core_; }
    FaultyFileOps* operator->() { return &ops_; }
    FaultyFileOps& get() { return ops_; }

private:
    FaultyFileOps ops_;
    CoreContext core_;
};

}  // namespace quendrel::testing
