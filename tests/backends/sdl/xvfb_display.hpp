#pragma once
// Window tests run on a private X server: Xvfb picks a free display number itself and tells
// us through a pipe, so parallel test programs never collide.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace desktop_testing {

class XvfbDisplay {
  public:
    XvfbDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                      "1280x720x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        close(fds[0]);
        if (number.empty()) {
            stop();
            return;
        }
        display_ = ":" + number;
    }
    ~XvfbDisplay() { stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Empty when Xvfb is not installed or did not start.
    const std::string& display() const { return display_; }

  private:
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

// Mesa's software OpenGL keeps blocks whose allocation stacks the leak checker cannot read
// (their library is unloaded by then), so no suppression can name them, and they come and
// go with thread timing. Allocations made while a GL context is in use are left out of the
// leak check; the renderer's own code is leak-checked without GL in test_render.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
struct LeakChecksOff {
    static void begin() {
        if (__lsan_disable) __lsan_disable();
    }
    static void end() {
        if (__lsan_enable) __lsan_enable();
    }
};

// One server for the whole test program, pointed at by $DISPLAY (children inherit it).
// The game started from the tests also gets the leak suppressions for the system libraries
// that SDL loads (see lsan.supp).
inline const std::string& shared_display() {
    static XvfbDisplay server;
    static const bool exported = [] {
        if (!server.display().empty()) {
            setenv("DISPLAY", server.display().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            // A private X server has no session bus: say so, or libdbus (which SDL's video
            // opens) tries to start one for it.
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        }
        const std::string suppressions =
            (std::filesystem::path(TRINCHERA_TEST_FIXTURES).parent_path() / "backends" / "sdl" /
             "lsan.supp")
                .string();
        const char* existing = std::getenv("LSAN_OPTIONS");
        const std::string options =
            std::string(existing && *existing ? std::string(existing) + ":" : "") +
            "suppressions=" + suppressions;
        setenv("LSAN_OPTIONS", options.c_str(), 1);
        // The game in a window loads Mesa too (see LeakChecksOff); its logic is leak-checked
        // by the headless tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asan_options =
            std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
        setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
        return true;
    }();
    (void)exported;
    return server.display();
}

}  // namespace desktop_testing

// Skips the test, saying why, when no X server could be started.
#define REQUIRE_DISPLAY()                                                                   \
    do {                                                                                    \
        if (desktop_testing::shared_display().empty())                                      \
            GTEST_SKIP() << "Xvfb is not installed or did not start; window tests need it " \
                            "(apt-get install xvfb xauth)";                                 \
    } while (0)
