#pragma once

#include <string>
#include <vector>

namespace qm {

// Why a step failed, in words a person can read after "Update stopped: ".
//
// The same failure is written to the system log in English and shown to the player in their
// language, so it keeps its English pattern apart from the values that fill it: the pattern is
// the message id of its translation, and a value is a path, a number, a library's own words or
// another failure. The values are never translated, and never read as patterns.
class Failure {
  public:
    // Words given as they stand: a path, a name, or a library's text in its own language.
    Failure(std::string text);
    Failure(const char* text);
    // `pattern`, written as translatable("couldn't lock %s: %s") so that the catalogue has it,
    // with each "%s" filled by the next value.
    Failure(const char* pattern, std::vector<Failure> values);

    // The system's words for an errno value: in English for the log, in the player's language
    // (where the C library has a translation) in a window.
    static Failure ofSystemError(int error);

    // The English, for the log and for the programs that read it.
    std::string description() const;
    // The same in the player's language, for the update error window.
    std::string shown() const;

  private:
    enum class Kind { Text, Pattern, SystemError };
    std::string render(bool translated) const;

    Kind kind_;
    std::string text_;
    std::vector<Failure> values_;
    int error_ = 0;
};

}  // namespace qm
