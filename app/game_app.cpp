/*
 * Turns parsed options into one run of the game. A schema request is answered from the component
 * registry alone. Any other run builds the engine, connects its log, opens the scene, and then
 * adds the optional recorder, sound and autoplay, which all work on that one engine. Control then
 * goes either to the window loop or to the headless runner, and the input script, trace and frame
 * limit are handed only to the latter. Failures below throw, and the entry point turns them into a
 * message and an exit code.
 */
#include "app/game_app.hpp"

#include <fstream>
#include <iomanip>
#include <memory>

#include "app/autoplay.hpp"
#include "app/input_recorder.hpp"
#include "app/scene_schema.hpp"
#include "app/sound.hpp"
#include "app/windowed.hpp"
#include "backends/headless/runner.hpp"
#include "game/registry.hpp"
#include "platform/setup/game.hpp"

#ifndef TRINCHERA_SOURCE_ASSETS
#define TRINCHERA_SOURCE_ASSETS "assets"
#endif

namespace app {
namespace fs = std::filesystem;
using namespace platform;

// The first match wins: the path given in the options, then an assets folder under the working
// directory, then the path fixed at build time. The error_code overload makes a failed lookup
// count as "not there" instead of throwing.
fs::path find_assets(const Options& options) {
    if (!options.assets.empty()) return options.assets;
    std::error_code ec;
    if (fs::is_directory("assets/scenes", ec)) return "assets";
    return TRINCHERA_SOURCE_ASSETS;
}

namespace {

// Tells a scene number from a scene file name. The limit of five digits keeps the value at 99999
// or less, so the later std::stoi cannot overflow; "12" is an index, while "123456", "-1" and an
// empty text are taken as file names.
bool is_build_index(const std::string& text) {
    return !text.empty() && text.size() < 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Opens FILE for writing, or uses `standard` for "-".
std::ostream* open_output(const std::string& name, std::ostream& standard,
                          std::unique_ptr<std::ofstream>& holder, const char* what) {
    // Null tells the caller that this output was not asked for; run() tests it to decide whether
    // to build a recorder.
    if (name.empty()) return nullptr;
    if (name == "-") return &standard;
    // The holder owns the file while the caller gets a bare pointer, so the holder must live as
    // long as the stream is in use. For "-" it stays empty.
    holder = std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::trunc);
    if (!*holder)
        throw std::runtime_error(std::string("cannot write the ") + what + " file " + name);
    return holder.get();
}

// How to replay a recording, and what it could not hold.
void note_recording(const InputRecorder& recorder, const Options& options, std::ostream& err) {
    const auto& screen = recorder.screen();
    err << "trinchera: recorded " << recorder.frames()
        << " frames; replay: trinchera --headless --scene " << options.scene
        << (options.level ? " --level " + std::to_string(*options.level) : "") << " --screen "
        << screen.width << "x" << screen.height;
    // Every digit a float needs, so the replay's controls stand exactly where the window's did.
    if (screen.pixels_per_unit != 1.0f)
        err << " --pixels-per-unit " << std::setprecision(9) << screen.pixels_per_unit;
    err << " --input " << options.record << "\n";
    for (const auto& gap : recorder.gaps())
        err << "trinchera: the replay will differ from " << gap << "\n";
}

}  // namespace

int run(const Options& options, std::ostream& out, std::ostream& err) {
    try {
        const Game& game = game::trinchera();
        const ComponentRegistry registry = component_types(game);
        if (!options.write_schema.empty()) {
            std::ofstream file(options.write_schema, std::ios::binary | std::ios::trunc);
            file << scene_schema(registry).dump(2) << '\n';
            // A failed open leaves the stream in a failed state, so this one check covers that as
            // well as a write that fails when the buffer is emptied.
            if (!file.flush())
                throw std::runtime_error("cannot write the schema file " + options.write_schema);
            return 0;
        }

        const bool windowed = wants_window(options);
        check_window_options(options, windowed);

        EngineConfig config;
        config.assets_dir = find_assets(options);
        config.frame_seconds = options.dt;
        config.screen_width = options.screen_width;
        config.screen_height = options.screen_height;
        config.pixels_per_unit = options.pixels_per_unit;
        auto engine = start_game(game, registry, config, options.level);
        engine->diagnostics().set_sink(&err);

        std::unique_ptr<std::ofstream> log_file, trace_file;
        engine->log().set_sink(open_output(options.log, out, log_file, "log"));
        std::ostream* trace = open_output(options.trace, out, trace_file, "trace");
        headless::InputScript script = options.input.empty()
                                           ? headless::InputScript{}
                                           : headless::InputScript::load(options.input);

        if (is_build_index(options.scene))
            engine->open_scene(std::stoi(options.scene));
        else
            engine->open_scene_file(options.scene);

        std::unique_ptr<std::ofstream> record_file;
        std::ostream* record = open_output(options.record, out, record_file, "recording");
        // Declared after record_file, so it is destroyed first and the stream it was given is
        // still there at that point.
        std::unique_ptr<InputRecorder> recorder;
        if (record) recorder = std::make_unique<InputRecorder>(*engine, *record);

        // Before the autoplay attaches: both read the frame's events, which the loops clear.
        std::unique_ptr<GameSound> sound =
            start_sound(options, config.assets_dir, *engine, windowed, err);
        // Borrowed from sound, which keeps ownership; null when there is no sound.
        audio::AudioDirector* director = sound ? sound->director.get() : nullptr;

        // The autoplay's own lines stay off standard output when that carries the trace or log.
        Autoplay autoplay(options.trace == "-" || options.log == "-" ? err : out);
        if (windowed) {
            if (options.autoplay) autoplay.attach(*engine);
            const int code = run_windowed(options, *engine, options.autoplay ? &autoplay : nullptr,
                                          director, out, err);
            if (sound) sound->finish();
            if (recorder) note_recording(*recorder, options, err);
            return code;
        }
        // Reached only without a window, since the windowed branch has already returned.
        if (options.trace_fields && !trace)
            throw std::runtime_error("--trace-fields adds to a trace: give --trace FILE as well");
        headless::HeadlessRunner runner(*engine, std::move(script), trace);
        runner.set_trace_fields(options.trace_fields);
        if (options.autoplay) {
            autoplay.attach(*engine);
            runner.set_player(&autoplay);
        }
        runner.set_frame_observer(director);
        const headless::RunResult result = runner.run(options.frames);
        engine->log().flush();
        if (sound) sound->finish();
        if (recorder) note_recording(*recorder, options, err);

        // Say what happened, unless standard output carries the trace or the log.
        if (options.trace != "-" && options.log != "-") {
            out << "trinchera: ran " << result.frames << " frames (" << engine->time()
                << " s of game time), ended in scene " << engine->scene_index();
            if (!engine->scene_title().empty()) out << " \"" << engine->scene_title() << "\"";
            out << " with " << engine->objects().size() << " objects"
                << (result.quit ? "; the game quit" : "")
                << (result.ended_paused ? "; the input left the game paused" : "") << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the engine and closed the files opened above when this
        // message is written.
        err << "trinchera: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
