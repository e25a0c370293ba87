// The renderer's CPU side per frame, beside the logic's: turning the engine's objects into
// draw data (figures, scenery, effects) and building the screen overlay. No GL is touched, so
// it runs headless. Built only where the renderer is (desktop builds).
#ifdef TRINCHERA_BENCH_RENDER
#include <benchmark/benchmark.h>

#include "bench/scale_level.hpp"
#include "game/registry.hpp"
#include "platform/setup/setup.hpp"
#include "render/font.hpp"
#include "render/overlay.hpp"
#include "render/renderer.hpp"
#include "render/scene_draw.hpp"
#include "render/view.hpp"

namespace {

void draw_frames(benchmark::State& state, platform::Engine& engine) {
    static const render::Font font(render::kDefaultFontFile);
    render::SceneCollector collector;
    render::SceneDraw draw;
    render::UiBatch batch(&font);
    std::size_t instances = 0;
    for (auto _ : state) {
        collector.collect(engine, draw);
        const render::View view = render::make_view(draw.camera, 1280, 720, draw.shake);
        batch.clear();
        render::build_overlay(engine, 1280, 720, batch, &draw, &view);
        instances = 0;
        for (const auto& list : draw.instances) instances += list.size();
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["sprites"] = static_cast<double>(draw.sprites.size() + draw.smoke.size());
}

// Level 1 with its look, a second into the game.
void render_level1(benchmark::State& state) {
    game::restore_class_wide_state();
    platform::EngineConfig config;
    config.assets_dir = TRINCHERA_ASSETS;
    config.class_fields = &game::class_wide_state();
    auto engine = platform::create_engine(game::every_component_type(), config);
    engine->open_scene(2);
    for (int i = 0; i < 60; ++i) engine->step_frame();
    draw_frames(state, *engine);
}

// The scale level: N enemies of every family awake, with their shots in flight.
void render_scale(benchmark::State& state) {
    auto level =
        bench::make_scale_level(TRINCHERA_ASSETS, static_cast<std::size_t>(state.range(0)), 120);
    draw_frames(state, *level.engine);
}

BENCHMARK(render_level1)->Name("RenderFrame/level1")->Unit(benchmark::kMillisecond);
BENCHMARK(render_scale)
    ->Name("RenderFrame/scale")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
#endif
