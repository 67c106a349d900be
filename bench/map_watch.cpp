// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a window program and reports how long it took until its first top-level window
// whose title contains TEXT was mapped, as the X server saw it: the watcher asks the server
// for every map on the root window before it starts the program, so nothing is polled and no
// map can be missed. The program is then ended.
//
//   map_watch TEXT PROGRAM [ARG...]      (DISPLAY names the server)
//
// Prints the milliseconds from the start of the program to the map, then the processor time
// (user and system) the program had used when it was killed, right after the map. Exit status 1
// when the program ended, or 20 s passed, without such a window.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern char** environ;

namespace {

constexpr int kGiveUpMs = 20000;

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The window's title (the ICCCM name), or "".
std::string Title(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
        return "";
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_watch TEXT PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string text = argv[1];
    // Right after the previous run's program was killed, the server may still be closing its
    // connection and refuse a new one for a moment: try again briefly before giving up.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    for (int attempt = 0; attempt < 50 && xcb_connection_has_error(connection) != 0; ++attempt) {
        xcb_disconnect(connection);
        usleep(10'000);
        connection = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "map_watch: cannot reach the X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(connection, selected)) {
        std::free(error);
        std::fprintf(stderr, "map_watch: cannot watch the root window\n");
        return 2;
    }

    const double start = NowMs();
    pid_t child = -1;
    if (posix_spawn(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::fprintf(stderr, "map_watch: cannot start %s\n", argv[2]);
        return 2;
    }
    double mappedAt = -1;
    pollfd pfd{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (mappedAt < 0 && NowMs() - start < kGiveUpMs) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const double at = NowMs();
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && mappedAt < 0) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->event == root &&
                    Title(connection, map->window).find(text) != std::string::npos) {
                    mappedAt = at;
                }
            }
            std::free(event);
        }
        if (mappedAt >= 0 || waitpid(child, nullptr, WNOHANG) == child) {
            break;
        }
        poll(&pfd, 1, 50);
    }
    // Killed, not asked to end: a program's own ending would add to its processor time.
    kill(child, SIGKILL);
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    const double cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    xcb_disconnect(connection);
    if (mappedAt < 0) {
        std::fprintf(stderr, "map_watch: no window titled \"%s\" was mapped\n", text.c_str());
        return 1;
    }
    std::printf("%.2f %.2f\n", mappedAt - start, cpuMs);
    return 0;
}
