// The floor: the least GTK 4 + WebKitGTK 6.0 program that does Quillmere's job, so the two can
// be measured side by side. One window, one web view with the engine's defaults, a "game"
// scheme that reads files with pread, a "shell" message handler that replies, and the launch
// options the benchmark passes. It prints the same "shell: …" lines, so a runner treats both
// programs alike.
//
// Every "-Floor…" switch except -FloorRoot is off by default. Each turns on one cheaper setting
// (or another launch order) so that its effect can be measured on its own against the default.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fcntl.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

// A whole-file answer is read into memory; a larger file is only served by ranges.
constexpr goffset wholeFileCap = 256 * 1024 * 1024;
constexpr double defaultDelay = 3.0;
constexpr int offScreenGap = 2000;
constexpr int windowWidth = 1024;
constexpr int windowHeight = 768;
constexpr const char* startURI = "game://app/index.html";

gint64 startTime = 0;

struct Options {
    std::map<std::string, std::string> values;

    // "-Key value" pairs; anything else is ignored and a later pair wins.
    static Options parse(int argc, char** argv) {
        Options options;
        for (int i = 1; i + 1 < argc; ++i) {
            if (argv[i][0] == '-' && argv[i][1] != '\0') {
                options.values[argv[i] + 1] = argv[i + 1];
                ++i;
            }
        }
        return options;
    }

    std::optional<std::string> text(const char* key) const {
        auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    bool truthy(const char* key) const {
        auto value = text(key);
        return value && (g_ascii_strcasecmp(value->c_str(), "yes") == 0 ||
                         g_ascii_strcasecmp(value->c_str(), "true") == 0 || *value == "1");
    }

    double delay() const {
        auto value = text("ShellDelay");
        if (!value || value->empty()) {
            return defaultDelay;
        }
        char* end = nullptr;
        double seconds = g_ascii_strtod(value->c_str(), &end);
        if (*end != '\0' || !std::isfinite(seconds)) {
            return defaultDelay;
        }
        return seconds < 0 ? 0 : seconds;
    }
};

struct Floor {
    Options options;
    std::string realRoot;
    GtkApplication* application = nullptr;  // null with -FloorBareWindow
    GMainLoop* bareLoop = nullptr;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    bool loaded = false;
    bool loadFailed = false;
    bool trace = false;
    bool softwareGL = false;  // found by -FloorGLProbe adapt
    int status = EXIT_SUCCESS;
};

Floor floor_;

void say(const std::string& line) {
    std::fputs(("shell: " + line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Milestones on standard error, in milliseconds since main began, for the launch-order research.
void mark(const char* event) {
    if (floor_.trace) {
        std::fprintf(stderr, "floor: %7.1f ms %s\n", (g_get_monotonic_time() - startTime) / 1000.0,
                     event);
    }
}

std::string oneLine(const char* text) {
    std::string result;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            result += "\\n";
        } else if (*c != '\r') {
            result += *c;
        }
    }
    return result;
}

void quit() {
    if (floor_.application != nullptr) {
        g_application_quit(G_APPLICATION(floor_.application));
    } else {
        gtk_window_destroy(floor_.window);
        g_main_loop_quit(floor_.bareLoop);
    }
}

// --- the game scheme ---------------------------------------------------------------------

void respond(WebKitURISchemeRequest* request, int status, GBytes* body, const char* contentType,
             SoupMessageHeaders* headers) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    if (contentType != nullptr) {
        webkit_uri_scheme_response_set_content_type(response, contentType);
    }
    if (headers != nullptr) {
        webkit_uri_scheme_response_set_http_headers(response, headers);  // takes them
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(body);
}

void refuse(WebKitURISchemeRequest* request, int status) {
    respond(request, status, g_bytes_new(nullptr, 0), nullptr, nullptr);
}

// Reads exactly length bytes at offset, or nothing when the file ends early or fails.
GBytes* readRange(int fd, goffset offset, gsize length) {
    auto* buffer = static_cast<char*>(g_malloc(length));
    gsize done = 0;
    while (done < length) {
        ssize_t count =
            pread(fd, buffer + done, length - done, offset + static_cast<goffset>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            g_free(buffer);
            return nullptr;
        }
        done += static_cast<gsize>(count);
    }
    return g_bytes_new_take(buffer, length);
}

// The real path of the requested file, only when it lies strictly below the served folder.
std::optional<std::string> resolve(const char* requestPath, int& refusal) {
    refusal = 404;
    // Escaped slashes and NUL bytes make no file name; NULL from unescaping refuses both.
    g_autofree char* path =
        requestPath != nullptr ? g_uri_unescape_string(requestPath, "/") : nullptr;
    if (path == nullptr || path[0] != '/') {
        refusal = 403;
        return std::nullopt;
    }
    g_auto(GStrv) segments = g_strsplit(path, "/", -1);
    for (char** segment = segments; *segment != nullptr; ++segment) {
        if (std::strcmp(*segment, "..") == 0) {
            refusal = 403;
            return std::nullopt;
        }
    }
    g_autofree char* joined = g_build_filename(floor_.realRoot.c_str(), path, nullptr);
    char real[PATH_MAX];
    if (realpath(joined, real) == nullptr) {
        return std::nullopt;
    }
    // A symbolic link inside the folder may point anywhere.
    std::string result = real;
    if (result.compare(0, floor_.realRoot.size() + 1, floor_.realRoot + "/") != 0) {
        refusal = 403;
        return std::nullopt;
    }
    return result;
}

void serveGame(WebKitURISchemeRequest* request, gpointer) {
    int refusal = 404;
    auto path = resolve(webkit_uri_scheme_request_get_path(request), refusal);
    if (!path) {
        refuse(request, refusal);
        return;
    }
    int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) {
            close(fd);
        }
        refuse(request, 404);
        return;
    }
    goffset size = info.st_size;
    goffset first = 0;
    goffset last = size - 1;
    int status = 200;
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    SoupRange* ranges = nullptr;
    int count = 0;
    // libsoup reads the header (suffix and open ranges too) and clamps it to the file; several
    // ranges at once are answered with the whole file.
    SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request);
    if (asked != nullptr && soup_message_headers_get_ranges(asked, size, &ranges, &count)) {
        if (count == 1) {
            first = ranges[0].start;
            last = ranges[0].end;
            status = 206;
            soup_message_headers_set_content_range(headers, first, last, size);
        }
        soup_message_headers_free_ranges(asked, ranges);
    }
    goffset length = last - first + 1;
    if (status == 200 && length > wholeFileCap) {
        close(fd);
        soup_message_headers_unref(headers);
        refuse(request, 413);
        return;
    }
    GBytes* body =
        length > 0 ? readRange(fd, first, static_cast<gsize>(length)) : g_bytes_new(nullptr, 0);
    close(fd);
    if (body == nullptr) {
        soup_message_headers_unref(headers);
        refuse(request, 500);
        return;
    }
    soup_message_headers_append(headers, "Accept-Ranges", "bytes");
    g_autofree char* type = g_content_type_guess(path->c_str(), nullptr, 0, nullptr);
    g_autofree char* mime = g_content_type_get_mime_type(type);
    // The response's type decides how WebKit reads the body; the header is what fetch() shows.
    soup_message_headers_append(headers, "Content-Type", mime);
    respond(request, status, body, mime, headers);
}

// --- the page bridge ---------------------------------------------------------------------

// A message that carries an "id" asks for a reply, and there is never anything to report.
gboolean onShellMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                        gpointer) {
    JSCContext* context = jsc_value_get_context(value);
    bool wantsReply = false;
    if (jsc_value_is_string(value)) {
        g_autofree char* text = jsc_value_to_string(value);
        JSCValue* parsed = jsc_value_new_from_json(context, text);
        wantsReply = parsed != nullptr && jsc_value_is_object(parsed) &&
                     jsc_value_object_has_property(parsed, "id");
        g_clear_object(&parsed);
        jsc_context_clear_exception(context);  // text that is no JSON leaves an exception
    }
    JSCValue* answer =
        wantsReply ? jsc_value_new_string(context, "null") : jsc_value_new_undefined(context);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// --- automation --------------------------------------------------------------------------

void finishSteps() {
    if (floor_.options.truthy("ShellQuit")) {
        say("quitting");
        quit();
    }
}

void onScriptDone(GObject* source, GAsyncResult* result, gpointer) {
    mark("eval done");
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    if (error != nullptr) {
        say("eval error " + oneLine(error->message));
        g_error_free(error);
    } else if (value == nullptr || jsc_value_is_undefined(value)) {
        say("eval undefined");
    } else {
        g_autofree char* json = jsc_value_to_json(value, 0);
        g_autofree char* text = json == nullptr ? jsc_value_to_string(value) : nullptr;
        say("eval " + oneLine(json != nullptr ? json : text != nullptr ? text : ""));
        jsc_context_clear_exception(jsc_value_get_context(value));
    }
    g_clear_object(&value);
    finishSteps();
}

gboolean runSteps(gpointer) {
    if (auto script = floor_.options.text("ShellEval")) {
        webkit_web_view_call_async_javascript_function(floor_.view, script->c_str(), -1, nullptr,
                                                       nullptr, nullptr, nullptr, onScriptDone,
                                                       nullptr);
    } else {
        finishSteps();
    }
    return G_SOURCE_REMOVE;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_STARTED) {
        mark("load started");
        floor_.loadFailed = false;
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        mark("load committed");
    }
    if (event != WEBKIT_LOAD_FINISHED || floor_.loadFailed || floor_.loaded) {
        return;
    }
    mark("load finished");
    floor_.loaded = true;
    gtk_widget_set_visible(GTK_WIDGET(view), TRUE);
    say(std::string("loaded ") + webkit_web_view_get_uri(view));
    g_timeout_add(static_cast<guint>(floor_.options.delay() * 1000), runSteps, nullptr);
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) {
    floor_.loadFailed = true;
    std::fprintf(stderr, "floor: could not load %s: %s\n", uri, error->message);
    if (floor_.options.truthy("ShellQuit")) {
        floor_.status = EXIT_FAILURE;
        quit();
    }
    return FALSE;
}

// --- the research switches ---------------------------------------------------------------

std::optional<WebKitCacheModel> cacheModel() {
    auto name = floor_.options.text("FloorCacheModel");
    if (!name) {
        return std::nullopt;
    }
    if (*name == "viewer") {
        return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
    }
    if (*name == "document") {
        return WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
    }
    if (*name == "browser") {
        return WEBKIT_CACHE_MODEL_WEB_BROWSER;
    }
    std::fprintf(stderr, "floor: -FloorCacheModel is viewer, document or browser\n");
    std::exit(2);
}

WebKitWebContext* makeContext() {
    auto limit = floor_.options.text("FloorMemoryLimit");
    if (!limit) {
        return webkit_web_context_get_default();
    }
    char* end = nullptr;
    guint64 mebibytes = g_ascii_strtoull(limit->c_str(), &end, 10);
    if (limit->empty() || *end != '\0' || mebibytes == 0 || mebibytes > G_MAXUINT) {
        std::fprintf(stderr, "floor: -FloorMemoryLimit is a whole number of MiB\n");
        std::exit(2);
    }
    // The same limit for the web processes (through the context) and the network process.
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, static_cast<guint>(mebibytes));
    webkit_network_session_set_memory_pressure_settings(settings);
    auto* context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", settings, nullptr));
    webkit_memory_pressure_settings_free(settings);
    return context;
}

WebKitWebView* makeView() {
    WebKitWebContext* context = makeContext();
    webkit_web_context_register_uri_scheme(context, "game", serveGame, nullptr, nullptr);
    if (auto model = cacheModel()) {
        webkit_web_context_set_cache_model(context, *model);
    }
    WebKitWebView* view = nullptr;
    if (floor_.options.truthy("FloorEphemeral")) {
        WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "network-session", session, nullptr));
        g_object_unref(session);
    } else {
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    }
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    if (floor_.softwareGL) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    if (auto policy = floor_.options.text("FloorCompositing")) {
        if (*policy != "never" && *policy != "always") {
            std::fprintf(stderr, "floor: -FloorCompositing is never or always\n");
            std::exit(2);
        }
        webkit_settings_set_hardware_acceleration_policy(
            settings, *policy == "never" ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                         : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    }
    if (floor_.options.text("FloorPageCache")) {
        webkit_settings_set_enable_page_cache(settings, floor_.options.truthy("FloorPageCache"));
    }
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(manager, "script-message-with-reply-received::shell",
                     G_CALLBACK(onShellMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "shell",
                                                                           nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
    return view;
}

// Beyond the right edge of every screen, as Quillmere's automation runs place their window.
void onMapOffScreen(GtkWidget* widget, gpointer) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) {
        return;
    }
    GdkDisplay* display = gdk_surface_get_display(surface);
    GListModel* monitors = gdk_display_get_monitors(display);
    int right = 0;
    for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
        auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, i));
        GdkRectangle frame;
        gdk_monitor_get_geometry(monitor, &frame);
        right = MAX(right, frame.x + frame.width);
        g_object_unref(monitor);
    }
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    int scale = gdk_surface_get_scale_factor(surface);
    XMoveWindow(xdisplay, gdk_x11_surface_get_xid(surface), (right + offScreenGap) * scale, 0);
    XFlush(xdisplay);
}

void load() {
    mark("load requested");
    // -FloorStart loads another address (a file:// copy of the page, say) for reference runs.
    auto start = floor_.options.text("FloorStart");
    webkit_web_view_load_uri(floor_.view, start ? start->c_str() : startURI);
}

void openWindow(GtkWindow* window) {
    floor_.window = window;
    mark("window made");
    bool loadFirst = floor_.options.truthy("FloorLoadFirst");
    floor_.view = makeView();
    mark("view made");
    if (loadFirst) {
        load();  // the web process starts while the window is still being built
    }
    gtk_window_set_title(window, "Floor");
    gtk_window_set_default_size(window, windowWidth, windowHeight);
    gtk_window_set_child(window, GTK_WIDGET(floor_.view));
    if (floor_.options.truthy("FloorShowOnLoad")) {
        gtk_widget_set_visible(GTK_WIDGET(floor_.view), FALSE);  // as Quillmere does
    }
    // The page's colour before it has painted, the other way not to flash white at start.
    if (auto colour = floor_.options.text("FloorBackground")) {
        GdkRGBA rgba;
        if (!gdk_rgba_parse(&rgba, colour->c_str())) {
            std::fprintf(stderr, "floor: -FloorBackground takes a CSS colour\n");
            std::exit(2);
        }
        webkit_web_view_set_background_color(floor_.view, &rgba);
    }
    if (floor_.options.truthy("FloorOffscreen")) {
        g_signal_connect(window, "map", G_CALLBACK(onMapOffScreen), nullptr);
    }
    gtk_window_present(window);
    mark("window presented");
    if (!loadFirst) {
        load();
    }
}

void onActivate(GtkApplication* application, gpointer) {
    mark("activate");
    openWindow(GTK_WINDOW(gtk_application_window_new(application)));
}

gboolean onBareClose(GtkWindow*, gpointer) {
    g_main_loop_quit(floor_.bareLoop);
    return FALSE;
}

// What GL would run on, asked of EGL without making any GL context. Listing the devices loads
// no driver: with no GPU among them GL can only be Mesa's software rasteriser. With a GPU, the X
// display is asked which device it really uses (Xvfb or a remote display may still be software);
// that loads the driver, which GTK's GL renderer needs anyway.
const char* probeGL() {
    auto devices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto deviceString = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
        eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (devices == nullptr || deviceString == nullptr) {
        return "unknown";
    }
    auto isGPU = [&](EGLDeviceEXT device) {
        const char* extensions = deviceString(device, EGL_EXTENSIONS);
        return extensions != nullptr &&
               std::strstr(extensions, "EGL_EXT_device_drm_render_node") != nullptr &&
               std::strstr(extensions, "EGL_MESA_device_software") == nullptr;
    };
    EGLDeviceEXT list[16];
    EGLint count = 0;
    if (!devices(16, list, &count)) {
        return "unknown";
    }
    bool anyGPU = false;
    for (EGLint i = 0; i < count; ++i) {
        anyGPU = anyGPU || isGPU(list[i]);
    }
    if (!anyGPU) {
        return "software";
    }
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    auto displayAttribute = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(
        eglGetProcAddress("eglQueryDisplayAttribEXT"));
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr || getDisplay == nullptr || displayAttribute == nullptr) {
        if (x != nullptr) {
            XCloseDisplay(x);
        }
        return "unknown";
    }
    const char* kind = "unknown";
    EGLDisplay display = getDisplay(EGL_PLATFORM_X11_KHR, x, nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
        EGLAttrib device = 0;
        if (displayAttribute(display, EGL_DEVICE_EXT, &device)) {
            kind = isGPU(reinterpret_cast<EGLDeviceEXT>(device)) ? "hardware" : "software";
        }
        eglTerminate(display);
    }
    XCloseDisplay(x);
    return kind;
}

// -FloorGLProbe report prints what GL runs on; adapt also picks GTK's cairo renderer and no
// accelerated compositing in the page when that is software. Both happen before GTK starts any
// thread, so setting the environment is safe.
void probeGLIfAsked() {
    auto mode = floor_.options.text("FloorGLProbe");
    if (!mode) {
        return;
    }
    if (*mode != "report" && *mode != "adapt") {
        std::fprintf(stderr, "floor: -FloorGLProbe is report or adapt\n");
        std::exit(2);
    }
    gint64 began = g_get_monotonic_time();
    const char* kind = probeGL();
    std::fprintf(stderr, "floor: GL runs on %s (probe took %.1f ms)\n", kind,
                 (g_get_monotonic_time() - began) / 1000.0);
    if (*mode == "adapt" && std::strcmp(kind, "software") == 0) {
        g_setenv("GSK_RENDERER", "cairo", FALSE);  // a user's own choice stays
        floor_.softwareGL = true;
    }
}

void checkSwitches() {
    static const char* const known[] = {"FloorRoot",        "FloorAppId",      "FloorBareWindow",
                                        "FloorCompositing", "FloorCacheModel", "FloorPageCache",
                                        "FloorMemoryLimit", "FloorEphemeral",  "FloorLoadFirst",
                                        "FloorOffscreen",   "FloorTrace",      "FloorStart",
                                        "FloorShowOnLoad",  "FloorGLProbe",    "FloorBackground"};
    for (const auto& [key, value] : floor_.options.values) {
        if (key.rfind("Floor", 0) != 0) {
            continue;
        }
        bool found = false;
        for (const char* name : known) {
            found = found || key == name;
        }
        if (!found) {
            // A misspelt switch would silently measure the default.
            std::fprintf(stderr, "floor: unknown switch -%s\n", key.c_str());
            std::exit(2);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    startTime = g_get_monotonic_time();
    floor_.options = Options::parse(argc, argv);
    checkSwitches();
    floor_.trace = floor_.options.truthy("FloorTrace");
    auto root = floor_.options.text("FloorRoot");
    char real[PATH_MAX];
    if (!root || realpath(root->c_str(), real) == nullptr) {
        std::fprintf(stderr,
                     "usage: %s -FloorRoot FOLDER [-ShellEval SCRIPT] [-ShellDelay S] "
                     "[-ShellQuit yes] [-Floor… switches]\n"
                     "floor: the folder to serve is missing or unreadable\n",
                     argv[0]);
        return 2;
    }
    floor_.realRoot = real;
    mark("main");
    probeGLIfAsked();

    if (floor_.options.truthy("FloorBareWindow")) {
        gtk_init();
        mark("gtk ready");
        floor_.bareLoop = g_main_loop_new(nullptr, FALSE);
        GtkWindow* window = GTK_WINDOW(gtk_window_new());
        g_signal_connect(window, "close-request", G_CALLBACK(onBareClose), nullptr);
        openWindow(window);
        g_main_loop_run(floor_.bareLoop);
        g_main_loop_unref(floor_.bareLoop);
        return floor_.status;
    }

    // Like Quillmere's automation runs: no application id, so nothing is registered on the
    // session bus. -FloorAppId gives one, as a desktop launch would, to measure what that costs.
    auto id = floor_.options.text("FloorAppId");
    if (id && !g_application_id_is_valid(id->c_str())) {
        std::fprintf(stderr, "floor: -FloorAppId %s is no valid application id\n", id->c_str());
        return 2;
    }
    floor_.application = gtk_application_new(
        id ? id->c_str() : nullptr, id ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE);
    g_signal_connect(floor_.application, "activate", G_CALLBACK(onActivate), nullptr);
    char* arguments[] = {argv[0], nullptr};  // the launch options are not GApplication's
    int status = g_application_run(G_APPLICATION(floor_.application), 1, arguments);
    g_object_unref(floor_.application);
    return status != 0 ? status : floor_.status;
}
