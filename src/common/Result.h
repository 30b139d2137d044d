#pragma once

#include <optional>
#include <string>
#include <utility>

#include "common/Failure.h"

namespace qm {

// A value or the failure that stopped it; the engine's steps return these instead of throwing.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : failure_(std::move(failure)) {}

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The failure's English, as the log has it.
    std::string error() const { return failure_ ? failure_->description() : std::string(); }
    // The failure itself, to hand on to the step's caller whole.
    const Failure& failure() const { return *failure_; }

  private:
    std::optional<T> value_;
    std::optional<Failure> failure_;
};

// A step that gives nothing back but may fail.
struct Done {};
using Status = Result<Done>;

inline Status ok() {
    return Done{};
}

}  // namespace qm
