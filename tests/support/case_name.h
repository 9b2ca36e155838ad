#pragma once
// Names each case of a parameterised suite by its `name` field, so test names read as words and stay
// the same from build to build (without a name they are printed as the bytes of the case).

#include <string>

namespace quendrel::testing {

inline constexpr auto case_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace quendrel::testing
