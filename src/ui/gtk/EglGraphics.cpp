#include "ui/gtk/EglGraphics.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <glib.h>

#include <cstdlib>
#include <cstring>

namespace qm::gtk {

namespace {

// A device that is a GPU: it has a DRM render node, and Mesa does not call it software.
bool isGpu(PFNEGLQUERYDEVICESTRINGEXTPROC deviceString, EGLDeviceEXT device) {
    const char* extensions = deviceString(device, EGL_EXTENSIONS);
    return extensions != nullptr &&
           std::strstr(extensions, "EGL_EXT_device_drm_render_node") != nullptr &&
           std::strstr(extensions, "EGL_MESA_device_software") == nullptr;
}

// Which device an X display draws with: a machine with a GPU can still show a virtual display
// (Xvfb, a remote one) that draws in software.
std::optional<bool> x11DisplayUsesGpu(PFNEGLQUERYDEVICESTRINGEXTPROC deviceString) {
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    auto displayAttribute = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(
        eglGetProcAddress("eglQueryDisplayAttribEXT"));
    if (platformDisplay == nullptr || displayAttribute == nullptr) {
        return std::nullopt;
    }
    Display* x11 = XOpenDisplay(nullptr);
    if (x11 == nullptr) {
        return std::nullopt;
    }
    std::optional<bool> usesGpu;
    EGLDisplay display = platformDisplay(EGL_PLATFORM_X11_KHR, x11, nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE) {
        EGLAttrib device = 0;
        if (displayAttribute(display, EGL_DEVICE_EXT, &device) == EGL_TRUE) {
            usesGpu = isGpu(deviceString, reinterpret_cast<EGLDeviceEXT>(device));
        }
        eglTerminate(display);
    }
    XCloseDisplay(x11);
    return usesGpu;
}

}  // namespace

std::optional<bool> EglGraphics::hasHardwareRendering() {
    auto queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto deviceString = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
        eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (queryDevices == nullptr || deviceString == nullptr) {
        return std::nullopt;
    }
    EGLDeviceEXT devices[16];
    EGLint count = 0;
    if (queryDevices(16, devices, &count) != EGL_TRUE) {
        return std::nullopt;
    }
    bool anyGpu = false;
    for (EGLint i = 0; i < count; ++i) {
        anyGpu = anyGpu || isGpu(deviceString, devices[i]);
    }
    if (!anyGpu) {
        return false;
    }
    // With a GPU in the machine, what counts is the display the windows go to. A Wayland
    // compositor draws with the GPU; an X display is asked.
    const char* backend = std::getenv("GDK_BACKEND");
    bool x11 = std::getenv("DISPLAY") != nullptr &&
               (std::getenv("WAYLAND_DISPLAY") == nullptr ||
                (backend != nullptr && std::strncmp(backend, "x11", 3) == 0));
    return x11 ? x11DisplayUsesGpu(deviceString) : std::optional<bool>(true);
}

void EglGraphics::useSoftwareRendering() {
    // GTK 4.8 has no call for its renderer, only this variable, read when the first window is
    // drawn; set before GTK starts any thread. A renderer the user chose stays.
    g_setenv("GSK_RENDERER", "cairo", FALSE);
}

}  // namespace qm::gtk
