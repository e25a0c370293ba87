#pragma once
// A test suite with one real window and one renderer under Xvfb, shared by all its tests:
// SDL's video start-up is slow under Xvfb and not meant to be repeated in a process. A
// fixture derives from WindowSuite<itself> and says which window it wants:
//     class MyTest : public desktop_testing::WindowSuite<MyTest> {
//       public:
//         static sdl::WindowOptions window_options() { return {1280, 720, false, "title"}; }
//     };
// Its tests are skipped, saying why, where no X server could be started.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "backends/sdl/window.hpp"
#include "render/renderer.hpp"
#include "tests/backends/sdl/xvfb_display.hpp"

namespace desktop_testing {

template <typename Suite>
class WindowSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        LeakChecksOff::begin();
        if (shared_display().empty()) return;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        window = std::make_unique<sdl::Window>(Suite::window_options());
        renderer = std::make_unique<render::Renderer>();
    }
    static void TearDownTestSuite() {
        renderer.reset();
        if (window) {
            window.reset();
            SDL_Quit();
        }
        LeakChecksOff::end();
    }
    void SetUp() override {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(window && renderer) << SDL_GetError();
    }

    static inline std::unique_ptr<sdl::Window> window;
    static inline std::unique_ptr<render::Renderer> renderer;
};

}  // namespace desktop_testing
