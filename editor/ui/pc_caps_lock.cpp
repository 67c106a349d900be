// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/pc_caps_lock.h"

#include <dlfcn.h>

#include <QGuiApplication>

namespace editor {

#if QT_CONFIG(xcb)

namespace {

// The few libX11 entry points needed, in their C types.
using XID = unsigned long;
using DefaultRootWindowFn = XID (*)(Display*);
using QueryPointerFn = int (*)(Display*, XID, XID*, XID*, int*, int*, int*, int*, unsigned*);
constexpr unsigned kLockMask = 1u << 1;  // X11's LockMask: Caps Lock

struct X11Functions {
    DefaultRootWindowFn defaultRootWindow = nullptr;
    QueryPointerFn queryPointer = nullptr;
};

const X11Functions& LoadX11() {
    static const X11Functions functions = [] {
        X11Functions f;
        // Already loaded by the X11 platform plugin when it runs; nothing is loaded otherwise.
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (lib != nullptr) {
            f.defaultRootWindow =
                reinterpret_cast<DefaultRootWindowFn>(dlsym(lib, "XDefaultRootWindow"));
            f.queryPointer = reinterpret_cast<QueryPointerFn>(dlsym(lib, "XQueryPointer"));
        }
        return f;
    }();
    return functions;
}

}  // namespace

bool PcCapsLockOn() {
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) {
        return false;
    }
    const X11Functions& f = LoadX11();
    if (f.defaultRootWindow == nullptr || f.queryPointer == nullptr) {
        return false;
    }
    Display* display = x11->display();
    XID root = 0;
    XID child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    // The modifier mask comes back even when the pointer is on another screen.
    f.queryPointer(display, f.defaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                   &mask);
    return (mask & kLockMask) != 0;
}

#else

bool PcCapsLockOn() {
    return false;
}

#endif

}  // namespace editor
