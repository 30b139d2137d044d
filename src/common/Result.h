#pragma once

#include <optional>
#include <string>
#include <utility>

namespace qm {

// Why a step failed, in words a person can read after "Update stopped: ".
struct Failure {
    std::string description;
};

// A value or the failure that stopped it; the engine's steps return these instead of throwing.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.description)) {}

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

  private:
    std::optional<T> value_;
    std::string error_;
};

// A step that gives nothing back but may fail.
struct Done {};
using Status = Result<Done>;

inline Status ok() {
    return Done{};
}

}  // namespace qm
