#pragma once

// A Result's value as std::optional, so that a test compares what it got with what it expects in
// one QCOMPARE; a failure compares as nothing.
#include "core/result.h"

#include <optional>

template <typename T, typename E> std::optional<T> value_of(const lapwire::core::Result<T, E>& result)
{
    return result ? std::optional<T>(*result) : std::nullopt;
}
