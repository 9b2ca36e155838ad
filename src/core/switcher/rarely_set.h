#pragma once
// Members that are nearly always empty, as small as a pointer until something is put in: a switch of
// many targets holds its plans all at once, and the lists and records a few of them need would
// otherwise take room in every one.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace quendrel {

// A list, read like a std::vector.
template <class T>
class RareList {
public:
    using value_type = T;
    using const_iterator = const T*;
    using iterator = const T*;

    RareList() = default;
    RareList(std::vector<T> items) { keep(std::move(items)); }
    RareList(std::initializer_list<T> items) { keep(std::vector<T>(items)); }
    RareList(const RareList& other) { *this = other; }
    RareList(RareList&&) noexcept = default;
    RareList& operator=(const RareList& other) {
        if (this != &other) items_ = other.items_ ? std::make_unique<std::vector<T>>(*other.items_) : nullptr;
        return *this;
    }
    RareList& operator=(RareList&&) noexcept = default;

    const T* begin() const { return items_ ? items_->data() : nullptr; }
    const T* end() const { return items_ ? items_->data() + items_->size() : nullptr; }
    std::size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return (*items_)[i]; }
    const T& front() const { return items_->front(); }
    const T& back() const { return items_->back(); }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        return list().emplace_back(std::forward<Args>(args)...);
    }
    void push_back(T item) { list().push_back(std::move(item)); }

    bool operator==(const RareList& other) const { return std::ranges::equal(*this, other); }

private:
    void keep(std::vector<T> items) {
        if (!items.empty()) items_ = std::make_unique<std::vector<T>>(std::move(items));
    }
    std::vector<T>& list() {
        if (!items_) items_ = std::make_unique<std::vector<T>>();
        return *items_;
    }

    std::unique_ptr<std::vector<T>> items_;
};

// A value that may be absent, read like a std::optional.
template <class T>
class RareValue {
public:
    RareValue() = default;
    RareValue(const RareValue& other) { *this = other; }
    RareValue(RareValue&&) noexcept = default;
    RareValue& operator=(const RareValue& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    RareValue& operator=(RareValue&&) noexcept = default;
    RareValue& operator=(T value) {
        value_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    explicit operator bool() const { return value_ != nullptr; }
    bool has_value() const { return value_ != nullptr; }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }
    void reset() { value_.reset(); }

private:
    std::unique_ptr<T> value_;
};

}  // namespace quendrel
