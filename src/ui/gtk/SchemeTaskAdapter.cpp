/*
 * Serves a custom URI scheme in WebKit from the core's handler. registerScheme installs a callback
 * that wraps a request in a task and passes it to the handler. The handler's didReceive calls just
 * store the status, headers and body; didFinish then builds WebKit's answer from them, so the
 * response must be stored before it is called. didFailWithError answers with an error and needs
 * nothing stored.
 */
#include "ui/gtk/SchemeTaskAdapter.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "scheme/RequestPath.h"
#include "ui/gtk/FileRangeInputStream.h"

namespace qm::gtk {

namespace {

using HandlerRef = std::shared_ptr<platform::URLSchemeHandler>;

GBytes* bytesOf(const platform::ByteSlice& slice) {
    if (!slice.bytes || slice.length == 0) {
        return g_bytes_new(nullptr, 0);
    }
    // The GBytes holds its own reference to the mapping, so WebKit may read it after the
    // task is gone.
    auto* keep = new std::shared_ptr<const platform::Bytes>(slice.bytes);
    // `keep` is a shared_ptr on the heap, deleted by the free function when the last reference to
    // the GBytes goes.
    return g_bytes_new_with_free_func(
        slice.data(), slice.length,
        [](gpointer data) { delete static_cast<std::shared_ptr<const platform::Bytes>*>(data); },
        keep);
}

}  // namespace

SchemeTaskAdapter::SchemeTaskAdapter(WebKitURISchemeRequest* request)
    : request_(GObjectRef<WebKitURISchemeRequest>::retain(request)) {}

void SchemeTaskAdapter::registerScheme(WebKitWebContext* context, const std::string& scheme,
                                       std::shared_ptr<platform::URLSchemeHandler> handler) {
    // The handler's shared_ptr is copied to the heap as the callback's data, and WebKit calls the
    // second function to delete it when the registration ends.
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) {
            // The task lives on the stack and is gone when startURLSchemeTask returns, so the
            // handler must finish or fail it within that call and keep no reference to it.
            SchemeTaskAdapter task(request);
            (*static_cast<HandlerRef*>(data))->startURLSchemeTask(task);
        },
        new HandlerRef(std::move(handler)),
        [](gpointer data) { delete static_cast<HandlerRef*>(data); });
}

std::optional<std::string> SchemeTaskAdapter::requestURL() const {
    const char* uri = webkit_uri_scheme_request_get_uri(request_.get());
    if (uri == nullptr) {
        return std::nullopt;
    }
    return std::string(uri);
}

std::string SchemeTaskAdapter::requestPath() const {
    const char* uri = webkit_uri_scheme_request_get_uri(request_.get());
    if (uri == nullptr) {
        return {};
    }
    // The path as written, escapes and all: the core decodes them once.
    return std::string(RequestPath::encodedPathOf(uri));
}

std::optional<std::string> SchemeTaskAdapter::requestHeader(std::string_view name) const {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request_.get());
    if (headers == nullptr) {
        return std::nullopt;
    }
    // The copy adds the closing zero that a string_view may lack. libsoup matches header names
    // without regard to case.
    const char* value = soup_message_headers_get_one(headers, std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

void SchemeTaskAdapter::didReceiveResponse(const platform::HTTPResponse& response) {
    response_ = response;
}

void SchemeTaskAdapter::didReceiveData(platform::ByteSlice body) {
    body_ = std::move(body);
}

void SchemeTaskAdapter::didReceiveFileData(UniqueFd file, std::uint64_t offset,
                                           std::uint64_t length) {
    // The task owns the descriptor from here until didFinish moves it into the stream.
    fileBody_ = FileBody{std::move(file), offset, length};
}

void SchemeTaskAdapter::didFinish() {
    if (!response_) {
        return;
    }
    GObjectRef<GInputStream> stream;
    gint64 length = 0;
    // A file body wins if both kinds were given. Its descriptor is moved out, so didFinish can
    // serve it just once.
    if (fileBody_) {
        length = static_cast<gint64>(fileBody_->length);
        stream = FileRangeInputStream::create(std::move(fileBody_->file), fileBody_->offset,
                                              fileBody_->length);
    } else {
        auto bytes = GBytesRef::adopt(bytesOf(body_));
        length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
        stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    }
    auto response = GObjectRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), response_->statusCode, nullptr);
    Owned<SoupMessageHeaders, soup_message_headers_unref> headers(
        soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& [name, value] : response_->headerFields) {
        soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
        // WebKit takes the content type apart from the other headers. The name is compared
        // exactly, so "content-type" in small letters would not set it.
        if (name == "Content-Type") {
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
        }
    }
    // WebKit takes ownership of the headers, hence release(); freeing them here as well would free
    // them twice.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request_.get(), response.get());
}

void SchemeTaskAdapter::didFailWithError(platform::URLError error) {
    // Stands for an error that has no case below. The error code is the same either way, and the
    // text alone tells them apart.
    const char* reason = "the request failed";
    switch (error) {
        case platform::URLError::BadAddress:
            reason = "the request's address can't be read";
            break;
    }
    GErrorPtr failure(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, reason));
    webkit_uri_scheme_request_finish_error(request_.get(), failure.get());
}

}  // namespace qm::gtk
