/*
 * Test doubles that record what they are asked and let a test play the system's part. Queued work
 * runs when the test calls advance(), alerts are answered through respond(), page messages go in
 * through post() or send(), and folder changes through change(). FakePlatform makes the windows
 * and web views and keeps the latest of each for the test to inspect.
 */
#include "fake/FakePlatform.h"

#include <algorithm>
#include <utility>

#include "webhost/PageCall.h"

namespace qm::fake {

void FakeApplication::terminate(TerminationCompletion completion) {
    ++terminateRequests;
    auto delegate = delegate_.lock();
    // The locked pointer keeps the delegate alive through the call and is null when there is none.
    // A false answer leaves `terminated` as it was.
    if (termination_.request(delegate.get(), std::move(completion))) {
        terminated = true;
    }
}

void FakeApplication::terminationCancelled() {
    termination_.cancelled();
}

// Returns at once instead of entering an event loop, so the test keeps control.
int FakeApplication::run(const std::string& applicationId, InstancePolicy policy) {
    ranWithId = applicationId;
    ranWithPolicy = policy;
    return 0;
}

void FakeMainQueue::async(std::function<void()> work) {
    items_.push_back({now_, counter_++, std::move(work)});
}

void FakeMainQueue::asyncAfter(double seconds, std::function<void()> work) {
    delays.push_back(seconds);
    items_.push_back({now_ + seconds, counter_++, std::move(work)});
}

// Runs what falls due within the span, by due time and then by order of queueing. The clock stands
// at each item's due time while it runs: in advance(5), work due at 2 that queues more for 2
// seconds later sees that run at 4, and the clock ends at 5.
void FakeMainQueue::advance(double seconds) {
    double until = now_ + seconds;
    for (;;) {
        auto next =
            std::min_element(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == items_.end() || next->due > until) {
            break;
        }
        // Taken out before it runs, since the work may queue more and so invalidate `next`.
        Item item = std::move(*next);
        items_.erase(next);
        // Keeps the clock from running backwards for an item queued with a negative delay.
        now_ = std::max(now_, item.due);
        item.work();
    }
    now_ = until;
}

void FakeAlerts::respond(std::size_t index, platform::AlertResponse response) {
    // Clearing the stored completion makes a second response to the same alert do nothing. An
    // index out of range throws from at().
    AlertCompletion completion = std::move(shown.at(index).completion);
    shown.at(index).completion = nullptr;
    if (completion) {
        completion(response);
    }
}

std::optional<std::string> FakeBundle::pathForResource(const std::string& name,
                                                       const std::string& extension) const {
    auto found = resources.find(extension.empty() ? name : name + "." + extension);
    if (found == resources.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> FakeContentTypes::preferredMIMETypeForExtension(
    const std::string& extension) const {
    auto found = known.find(extension);
    if (found == known.end()) {
        return std::nullopt;
    }
    return found->second;
}

FakeWebView::Reply FakeWebView::post(const std::optional<std::string>& body,
                                     const std::string& name) {
    return *send(body, name);
}

// The callback shares the reply, so an answer given after send() returns still shows up in it.
// post() copies it instead, and holds only what was answered by then.
std::shared_ptr<const FakeWebView::Reply> FakeWebView::send(const std::optional<std::string>& body,
                                                            const std::string& name) {
    auto reply = std::make_shared<Reply>();
    messageHandlers.at(name)->didReceiveScriptMessage(
        std::make_shared<FakeIncomingMessage>(body),
        [reply](std::optional<std::string> result, std::optional<std::string> error) {
            ++reply->calls;
            reply->result = std::move(result);
            reply->error = std::move(error);
        });
    return reply;
}

std::vector<FakeWebView::Dispatched> FakeWebView::dispatched() const {
    // The script's text around its JSON, learned from the script itself.
    static const auto [prefix, suffix] = [] {
        // An event "e" without arguments has the JSON ["e",[]], so what stands on either side of
        // it is the wrapping of each dispatch script.
        std::string probe = *PageCall::dispatchScript("e", nlohmann::json::array());
        std::string marker = R"(["e",[]])";
        std::size_t at = probe.find(marker);
        return std::pair(probe.substr(0, at), probe.substr(at + marker.size()));
    }();
    std::vector<Dispatched> calls;
    for (const Evaluation& evaluation : evaluations) {
        const std::string& script = evaluation.script;
        // Other evaluated scripts are passed over, as they lack that wrapping.
        if (!script.starts_with(prefix) || !script.ends_with(suffix)) {
            continue;
        }
        auto call = nlohmann::json::parse(
            script.substr(prefix.size(), script.size() - prefix.size() - suffix.size()));
        calls.push_back({call.at(0).get<std::string>(), call.at(1)});
    }
    return calls;
}

namespace {

// Holds the only lasting reference to the callback; the watcher keeps a weak one, so destroying
// the watch ends its calls.
class FakeWatch final : public FolderWatch {
  public:
    explicit FakeWatch(std::shared_ptr<std::function<void()>> changed)
        : changed_(std::move(changed)) {}

  private:
    std::shared_ptr<std::function<void()>> changed_;
};

}  // namespace

std::unique_ptr<FolderWatch> FakeFolderWatcher::watch(const std::string& folder,
                                                      std::function<void()> changed) {
    if (refuses) {
        return nullptr;
    }
    auto held = std::make_shared<std::function<void()>>(std::move(changed));
    watches[folder].push_back(held);
    return std::make_unique<FakeWatch>(held);
}

void FakeFolderWatcher::change(const std::string& folder) {
    for (const auto& weak : watches[folder]) {
        if (auto changed = weak.lock()) {
            (*changed)();
        }
    }
}

FakePlatform::FakePlatform() {
    fakeBundle.resources["web"] = "/fake/share/quillmere/web";
    // The shipped game's menus, so the menu bar the tests see is the one players get.
    fakeBundle.resources["menus.json"] = QM_SOURCE_DIR "/games/quillmere/menus.json";
}

std::shared_ptr<Window> FakePlatform::makeWindow(Rect contentRect, unsigned styleMask) {
    lastWindow = std::make_shared<FakeWindow>();
    lastWindow->contentRect = contentRect;
    // Only the size is carried over; the frame's origin keeps its initial value.
    lastWindow->currentFrame.size = contentRect.size;
    lastWindow->styleMask = styleMask;
    return lastWindow;
}

std::shared_ptr<WebView> FakePlatform::makeWebView(const WebViewConfiguration& configuration) {
    lastWebView = std::make_shared<FakeWebView>(configuration);
    return lastWebView;
}

}  // namespace qm::fake
