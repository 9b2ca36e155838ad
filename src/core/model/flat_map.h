#pragma once
// A map of small keys and values held as one array sorted by key: an entry costs its own 16 bytes,
// where a tree spends a node of 48 and the allocator's header on each, and a switch records an entry
// per target.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quendrel {

template <class Key, class Value>
class FlatMap {
public:
    using value_type = std::pair<Key, Value>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using Change = std::pair<Key, std::optional<Value>>;  // a key's new value, or none to remove it

    FlatMap() = default;
    // Of a repeated key the first entry counts, as in a std::map.
    FlatMap(std::initializer_list<value_type> entries) {
        for (const auto& [key, value] : entries)
            if (!contains(key)) (*this)[key] = value;
    }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

    const_iterator find(Key key) const {
        const auto found = std::ranges::lower_bound(entries_, key, {}, &value_type::first);
        return found != entries_.end() && found->first == key ? found : entries_.end();
    }
    bool contains(Key key) const { return find(key) != entries_.end(); }
    // As a std::map's: a key that is not there is a caller's mistake.
    const Value& at(Key key) const {
        const auto found = find(key);
        if (found == entries_.end()) throw std::out_of_range("FlatMap::at");
        return found->second;
    }

    // Keys that come in order, as a file's entries do, each go to the end.
    Value& operator[](Key key) {
        auto found = std::ranges::lower_bound(entries_, key, {}, &value_type::first);
        if (found == entries_.end() || found->first != key) found = entries_.insert(found, {key, Value{}});
        return found->second;
    }

    void erase(Key key) {
        if (const auto found = find(key); found != entries_.end()) entries_.erase(found);
    }

    template <class Predicate>
    void erase_if(Predicate remove) {
        std::erase_if(entries_, remove);
    }

    // Many keys set or removed at once, without moving the entries behind each one; of a key changed
    // twice the later change counts.
    void change(std::vector<Change> changes) {
        std::ranges::reverse(changes);
        std::ranges::stable_sort(changes, {}, &Change::first);
        const auto same_key = [](const Change& a, const Change& b) { return a.first == b.first; };
        changes.erase(std::unique(changes.begin(), changes.end(), same_key), changes.end());
        std::erase_if(entries_, [&](value_type& entry) {
            const auto change = std::ranges::lower_bound(changes, entry.first, {}, &Change::first);
            if (change == changes.end() || change->first != entry.first) return false;
            if (!change->second) return true;
            entry.second = *std::exchange(change->second, std::nullopt);  // set here, so not added below
            return false;
        });
        const auto added =
            std::ranges::count_if(changes, [](const Change& change) { return change.second.has_value(); });
        entries_.reserve(entries_.size() + static_cast<std::size_t>(added));  // grown once, to its size
        for (const auto& [key, value] : changes)
            if (value) entries_.emplace_back(key, *value);
        std::ranges::sort(entries_, {}, &value_type::first);
    }

    // A map read from a file is kept as long as the program runs: room left over from growing is given back.
    void shrink_to_fit() { entries_.shrink_to_fit(); }

    bool operator==(const FlatMap&) const = default;
    // It stands where a std::map may stand: the two compare by their entries.
    friend bool operator==(const FlatMap& flat, const std::map<Key, Value>& tree) {
        return std::equal(flat.begin(), flat.end(), tree.begin(), tree.end(), [](const auto& a, const auto& b) {
            return a.first == b.first && a.second == b.second;
        });
    }

private:
    std::vector<value_type> entries_;
};

}  // namespace quendrel
