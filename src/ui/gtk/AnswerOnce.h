#pragma once

#include <functional>
#include <tuple>
#include <utility>

namespace qm::gtk {

// A completion that is called exactly once: by whoever answers, or, when it is dropped without
// an answer (a dialog destroyed with its window, a reply nobody sent), with the answer it was
// made with. The page behind a dialog or a message never waits for an answer that won't come.
template <typename... Arguments>
class AnswerOnce {
  public:
    explicit AnswerOnce(std::function<void(Arguments...)> completion, Arguments... unanswered)
        : completion_(std::move(completion)), unanswered_(std::move(unanswered)...) {}
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;
    ~AnswerOnce() {
        if (completion_) {
            std::apply(std::exchange(completion_, nullptr), std::move(unanswered_));
        }
    }

    void operator()(Arguments... arguments) {
        if (auto completion = std::exchange(completion_, nullptr)) {
            completion(std::move(arguments)...);
        }
    }

  private:
    std::function<void(Arguments...)> completion_;
    std::tuple<Arguments...> unanswered_;
};

}  // namespace qm::gtk
