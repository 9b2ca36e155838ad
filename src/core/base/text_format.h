/*
 * Copies the pattern and puts each value in turn at the next "{}"; values left over are dropped,
 * and places left over stay in the text as "{}".
 */
#pragma once
// Fills the "{}" places of a text in order.

#include <initializer_list>
#include <string>
#include <string_view>

namespace quendrel {

inline std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    auto value = values.begin();
    for (std::size_t pos = 0; pos < pattern.size();) {
        const std::size_t place = pattern.find("{}", pos);
        // Example: fill("{} of {}", {"3"}) appends "3" at the first place, then finds no value
        // left and copies " of {}" as it is, giving "3 of {}".
        if (place == std::string_view::npos || value == values.end()) {
            text.append(pattern.substr(pos));
            break;
        }
        text.append(pattern.substr(pos, place - pos)).append(*value++);
        pos = place + 2;
    }
    return text;
}

}  // namespace quendrel
