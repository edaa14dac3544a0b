// A value or the one error text that explains why there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace rv {

template <class T>
class Result {
public:
    static Result success(T value) { return Result(std::move(value)); }
    static Result failure(std::string error) {
        Result r;
        r.m_error = std::move(error);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    const std::string& error() const { return m_error; }

private:
    Result() = default;
    explicit Result(T value) : m_value(std::move(value)) {}
    std::optional<T> m_value;
    std::string m_error;
};

// Outcome of an operation that yields nothing but may fail with a text.
using Status = Result<std::monostate>;
inline Status okStatus() { return Status::success({}); }

}  // namespace rv
