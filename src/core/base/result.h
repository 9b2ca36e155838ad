#pragma once
// Operations return their result or one error value; nothing throws across module borders.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quendrel {

template <class T, class E = std::string>
class [[nodiscard]] Result {
public:
    Result(T value) : content_(std::in_place_index<0>, std::move(value)) {}
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return content_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(content_); }
    T& value() & { return std::get<0>(content_); }
    T&& value() && { return std::get<0>(std::move(content_)); }
    const E& error() const { return std::get<1>(content_); }

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& v) : content_(index, std::forward<V>(v)) {}
    std::variant<T, E> content_;
};

// Success or one error, for operations without a result value.
template <class E = std::string>
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status failure(E error) { return Status(std::move(error)); }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const E& error() const { return *error_; }

private:
    explicit Status(E error) : error_(std::move(error)) {}
    std::optional<E> error_;
};

// Drops the outcome of a step that may fail without harm: tidying up after a failure already reported,
// or removing a leftover that the next use removes again. Saying so here keeps every other dropped
// outcome a compiler warning.
template <class E>
void best_effort(const Status<E>&) {}
template <class T, class E>
void best_effort(const Result<T, E>&) {}

}  // namespace quendrel
