#pragma once
// A data folder of its own for one test: XDG_CONFIG_HOME points into a fresh temporary folder, and the
// context a program started there would work with.

#include <filesystem>
#include <memory>

#include "paths/scoped_environment.h"
#include "platform/core_context.h"
#include "platform/fake/fake_termination.h"
#include "platform/file_ops.h"
#include "platform/user_folders.h"
#include "support/temp_folder.h"

namespace quendrel::testing {

class DataFolder {
public:
    const std::filesystem::path& root() const { return temp_.path(); }
    std::filesystem::path path() const { return temp_ / "config" / "Quendrel"; }
    FileOps& files() const { return *files_; }
    CoreContext context(const Clock& clock = system_clock(), UiLanguage language = UiLanguage::English) const {
        return {clock, *files_, unrequested_termination(), path(), std::make_unique<TextLanguage>(language), {},
                user_folders_from_environment()};
    }
    CoreContext context(UiLanguage language) const { return context(system_clock(), language); }
    std::filesystem::path operator/(const std::filesystem::path& rest) const { return path() / rest; }

private:
    std::unique_ptr<FileOps> files_ = make_system_file_ops();
    TempFolder temp_;
    ScopedEnvironment environment_{{{"XDG_CONFIG_HOME", (temp_ / "config").string()}}};
};

}  // namespace quendrel::testing
