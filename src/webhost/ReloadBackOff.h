#pragma once

#include <optional>

namespace qm {

// Spaces the reloads that follow ends of the web process in quick succession. A page that
// crashes its process at every load would otherwise have it started again in a tight loop; a
// game whose process ends once in a while still comes back at once.
class ReloadBackOff {
  public:
    // A minute without an end makes the next reload immediate again.
    static constexpr double calmSeconds = 60;
    static constexpr double longestWait = 30;

    // The wait before the reload that follows an end at `now` (seconds on a steady clock):
    // 0, then 1, 2, 4 … up to longestWait while the ends keep coming.
    double waitAfterEnd(double now);

  private:
    std::optional<double> lastEnd_;
    double lastWait_ = 0;
};

}  // namespace qm
