#pragma once
// Puts values into the "{}" places of a message, in order.

#include <initializer_list>
#include <string>
#include <string_view>

namespace quendrel {

inline std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (value != values.end() && pattern.compare(i, 2, "{}") == 0) {
            text += *value++;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

}  // namespace quendrel
