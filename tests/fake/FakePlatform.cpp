#include "fake/FakePlatform.h"

#include <algorithm>

namespace qm::fake {

void FakeApplication::terminate() {
    ++terminateRequests;
    auto delegate = delegate_.lock();
    if (!delegate || delegate->applicationShouldTerminate() == TerminateReply::Now) {
        terminated = true;
    }
}

void FakeMainQueue::asyncAfter(double seconds, std::function<void()> work) {
    delays.push_back(seconds);
    items_.push_back({now_ + seconds, counter_++, std::move(work)});
}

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
        Item item = std::move(*next);
        items_.erase(next);
        now_ = std::max(now_, item.due);
        item.work();
    }
    now_ = until;
}

void FakeAlerts::respond(std::size_t index, int response) {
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
    auto reply = std::make_shared<Reply>();
    messageHandlers.at(name)->didReceiveScriptMessage(
        ScriptMessage{body},
        [reply](std::optional<std::string> result, std::optional<std::string> error) {
            ++reply->calls;
            reply->result = std::move(result);
            reply->error = std::move(error);
        });
    return *reply;
}

FakePlatform::FakePlatform() {
    bundleRole.resources["web"] = "/fake/share/quillmere/web";
}

std::shared_ptr<Window> FakePlatform::makeWindow(Rect contentRect, unsigned styleMask) {
    lastWindow = std::make_shared<FakeWindow>();
    lastWindow->contentRect = contentRect;
    lastWindow->styleMask = styleMask;
    return lastWindow;
}

std::shared_ptr<WebView> FakePlatform::makeWebView(const WebViewConfiguration& configuration) {
    lastWebView = std::make_shared<FakeWebView>(configuration);
    return lastWebView;
}

}  // namespace qm::fake
