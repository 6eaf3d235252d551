#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace lapwire::core {

// What a function that can fail returns: its value, or the failure that kept it from making one.
// A function with nothing to return on success returns std::optional<Failure> instead.
//
// Shaped like C++23's std::expected, which this compiler does not have yet. Each failure is a type
// of its own (a kind and a description, see e.g. JsonFileFailure), never the value's type, so both
// a value and a failure turn into a Result as they are returned:
//
//     Result<Settings, SettingsFailure> read(...)
//     {
//         if (...) {
//             return SettingsFailure{SettingsFailure::Kind::bad_value, QStringLiteral("...")};
//         }
//         return settings;
//     }
//
// Asking a Result for what it does not hold (value() of a failure, error() of a value) is a
// programming error.
template <typename T, typename E> class [[nodiscard]] Result final {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, std::remove_cv_t<E>>,
                  "a failure is a type of its own, never the value's type");
    static_assert(!std::is_reference_v<T> && !std::is_reference_v<E>);

    template <typename U, typename V> static constexpr bool is = std::is_same_v<std::remove_cvref_t<U>, V>;
    // A T or an E itself always goes to its own side, even where the other could be made from it
    // (a JSON value converts to nearly anything).
    template <typename U>
    static constexpr bool makes_value = !is<U, Result> && std::is_constructible_v<T, U&&> &&
        (is<U, T> || (!is<U, E> && !std::is_constructible_v<E, U&&>));
    template <typename U>
    static constexpr bool makes_failure = !is<U, Result> && std::is_constructible_v<E, U&&> && !is<U, T> &&
        (is<U, E> || !std::is_constructible_v<T, U&&>);

public:
    using value_type = T;
    using error_type = E;

    // Anything that makes a T and not an E is a value; anything that makes an E and not a T is a
    // failure.
    template <typename U = T, std::enable_if_t<makes_value<U>, int> = 0>
    Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    template <typename U, std::enable_if_t<makes_failure<U>, int> = 0>
    Result(U&& failure) : state_(std::in_place_index<1>, std::forward<U>(failure))
    {
    }

    bool has_value() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }

    E& error() & { return std::get<1>(state_); }
    const E& error() const& { return std::get<1>(state_); }
    E&& error() && { return std::get<1>(std::move(state_)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or `fallback` for a failure.
    template <typename U> T value_or(U&& fallback) const&
    {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }
    template <typename U> T value_or(U&& fallback) &&
    {
        return has_value() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> state_;
};

}  // namespace lapwire::core
