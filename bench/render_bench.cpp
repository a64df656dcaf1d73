// The desktop window's cost on Mesa's software OpenGL under a virtual display:
// one frame (tick, 3D scene, HUD, present) with 1,000 and 2,000 running enemy
// figures at 1280 x 720 (goal: 2,000 within 16.7 ms; from 38 to 80 m away they are
// drawn as pictures, see platform/render/figure_impostors.h), the time from launching
// the game to its first drawn frame (goal: 300 ms), and to the menu taking input
// (goal: 0.9 s).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/net/http_server.h"
#include "platform/presentation/animator.h"
#include "platform/render/visual.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/window/front_end.h"
#include "platform/window/virtual_display.h"
#include "services/time_service_stand_in.h"

namespace {

// Returns null when DISPLAY is already set, so the window opens there. Otherwise the caller owns
// the virtual display and keeps it in a local for as long as it needs the screen.
std::unique_ptr<eng::VirtualDisplay> EnsureDisplay() {
    if (std::getenv("DISPLAY")) return nullptr;
    return std::make_unique<eng::VirtualDisplay>(1920, 1080);
}

void AddHud(eng::Engine& e) {
    eng::Object& root = e.CreateObject("HUD");
    eng::Canvas& c = root.AddComponent<eng::Canvas>();
    c.referenceResolution = {1080, 1920};
    // The tag is a null pointer passed only for its type, which picks the component to add. It is
    // never dereferenced, so static_cast<eng::Image*>(nullptr) makes G an eng::Image and the call
    // returns that new component by reference.
    auto add = [&](auto* tag, eng::Vector2 pos, eng::Vector2 size) -> auto& {
        using G = std::remove_pointer_t<decltype(tag)>;
        G& g = e.CreateObject("E", &root).AddComponent<G>();
        g.rectTransform().SetSizeDelta(size);
        g.rectTransform().SetAnchoredPosition(pos);
        return g;
    };
    eng::Image& bar = add(static_cast<eng::Image*>(nullptr), {0, 860}, {900, 60});
    bar.sprite = "health_bar_fill";
    bar.color = {0.9f, 0.2f, 0.2f, 1};
    bar.SetFillAmount(0.7f);
    for (int i = 0; i < 4; ++i) {
        // The centres fall at x = -380, -130, 120 and 370. With panels 220 wide, that leaves gaps
        // of 30. Each text below takes the same position and size as its panel.
        eng::Image& panel = add(static_cast<eng::Image*>(nullptr), {-380.0f + 250.0f * static_cast<float>(i), 760}, {220, 90});
        panel.sprite = "panel";
        panel.color = {0, 0, 0, 0.5f};
        eng::Text& t = add(static_cast<eng::Text*>(nullptr), {-380.0f + 250.0f * static_cast<float>(i), 760}, {220, 90});
        t.text = i == 0 ? "💎 1250" : i == 1 ? "Wave 7/10" : i == 2 ? "03:41" : "Lv 12 ✨";
        t.fontSize = 40;
        t.alignment = eng::TextAnchor::MiddleCenter;
    }
}

void BM_RenderEnemyFigures(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    // Declared before the engine and the front end, so it is destroyed after both and the window
    // never outlives its display.
    auto display = EnsureDisplay();
    eng::Engine engine;
    eng::InstallUI(engine);
    eng::WindowOptions o;
    o.state.width = 1280;
    o.state.height = 720;
    // With vsync on, presenting could wait for the display's refresh, and the figure would include
    // idle time.
    o.vsync = false;
    eng::FrontEnd front(engine, o, eng::render::FontPaths::FromSettings(eng::Settings::Global()));
    eng::Object& cam = engine.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<eng::Camera>();
    cam.transform().SetPosition({0, 28, -26});
    cam.transform().LookAt({0, 0, 4});
    eng::Visual& ground = engine.CreateObject("Ground").AddComponent<eng::Visual>();
    ground.shape = eng::VisualShape::Plane;
    ground.scale = {120, 1, 120};
    ground.color = {0.35f, 0.55f, 0.3f, 1};
    eng::Visual& hero = engine.CreateObject("Hero").AddComponent<eng::Visual>();
    hero.shape = eng::VisualShape::Hero;
    hero.color = {0.2f, 0.5f, 0.95f, 1};
    const int n = static_cast<int>(state.range(0));
    const int side = 50;
    for (int i = 0; i < n; ++i) {
        eng::Object& o2 = engine.CreateObject("Enemy");
        o2.AddComponent<eng::Animator>().SetBool("Run", true);
        eng::Visual& v = o2.AddComponent<eng::Visual>();
        v.shape = eng::VisualShape::Enemy;
        v.color = {0.5f + 0.1f * static_cast<float>(i % 4), 0.3f, 0.6f, 1};
        // Rows of 50, 1.2 apart. Figure 57 is in column 7 of row 1, at x = 7 * 1.2 - 30 = -21.6
        // and z = 1.2 - 4 = -2.8. With 1,000 figures the rows end at z = 18.8, with 2,000 at 42.8.
        o2.transform().SetPosition({static_cast<float>(i % side) * 1.2f - 30.0f, 0, static_cast<float>(i / side) * 1.2f - 4.0f});
    }
    AddHud(engine);
    for (int i = 0; i < 3; ++i) {  // warm the glyph atlas and the buffers
        front.Tick(1.0f / 60.0f);
        front.Render(1.0f / 60.0f);
        front.Present();
    }
    for (auto _ : state) {
        front.PumpEvents();
        front.Tick(1.0f / 60.0f);
        front.Render(1.0f / 60.0f);
        front.Present();
        // OpenGL may queue commands and return early. Waiting for them here charges each frame's
        // drawing to its own iteration.
        glFinish();
    }
    // Both counters describe the last frame drawn, not an average over the run.
    state.counters["draw_calls"] = front.lastStats().drawCalls;
    state.counters["instances"] = front.lastStats().instances;
}
BENCHMARK(BM_RenderEnemyFigures)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The whole process: start, open the window, boot, load the menu and draw it
// (frame 2), then exit. The exit is included, so this is an upper bound.
void BM_LaunchToFirstMenuFrame(benchmark::State& state) {
    auto display = EnsureDisplay();
    std::string exe = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tarnwick").string();
    std::string dir = (std::filesystem::temp_directory_path() / ("tarnwick-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/settings.json") << "{}";  // a --config file named must be there
    std::string cmd = exe + " --frames 2 --quiet --set audio.backend=silent --set net.reachability=offline --data-dir " + dir +
                      " --config " + dir + "/settings.json > /dev/null 2>&1";
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        auto t1 = std::chrono::steady_clock::now();
        if (rc != 0) {
            state.SkipWithError("tarnwick did not run");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LaunchToFirstMenuFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Seconds since midnight (UTC) of a file log line's time stamp ("[2027-01-01T19:39:43.732Z] ..."), or -1.
double LogLineSeconds(const std::string& line) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    if (std::sscanf(line.c_str(), "[%d-%d-%dT%d:%d:%d.%dZ]", &y, &mo, &d, &h, &mi, &sec, &ms) != 7) return -1.0;
    return h * 3600.0 + mi * 60.0 + sec + ms / 1000.0;
}

double SecondsOfDay(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 86400000;
    return static_cast<double>(ms) / 1000.0;
}

// From the launch to the moment the menu takes input: the loading cover lifts on the
// start-up scene's schedule once trusted time has come (here from a local stand-in
// of the time service, as a player's network would give it). Read from the log's
// time stamps; also reported: the first frame shown in the window (goal 300 ms).
void BM_LaunchToInteractiveMenu(benchmark::State& state) {
    auto display = EnsureDisplay();
    eng::HttpServer timeService;
    TimeServiceStandIn().Install(timeService);
    timeService.Start(0);
    const std::string exe = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tarnwick").string();
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("tarnwick-bench-menu-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/settings.json") << "{}";
    const std::string cmd = exe + " --seconds 2.5 --quiet --set audio.backend=silent --set net.reachability=online" +
                            " --set net.time_host=" + timeService.baseUrl() + " --set net.trace_hosts=" +
                            timeService.baseUrl() + " --set log_dir=" + dir + " --data-dir " + dir + " --config " + dir +
                            "/settings.json > /dev/null 2>&1";
    // The first launch makes the store and the pass phrase; the timed ones are later launches.
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("tarnwick did not run");
    double firstFrames = 0;
    int runs = 0;
    for (auto _ : state) {
        const double t0 = SecondsOfDay(std::chrono::system_clock::now());
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("tarnwick did not run");
            break;
        }
        // The log keeps earlier launches above this one's: the last start and what follows it.
        double shown = -1, lifted = -1;
        std::ifstream log(dir + "/tarnwick.log");
        for (std::string line; std::getline(log, line);) {
            if (line.find("Tarnwick ") != std::string::npos && line.find(" started") != std::string::npos)
                shown = lifted = -1;
            if (shown < 0 && line.find("The first frame is shown") != std::string::npos) shown = LogLineSeconds(line);
            if (lifted < 0 && line.find("The loading screen lifts") != std::string::npos) lifted = LogLineSeconds(line);
        }
        if (shown < 0 || lifted < 0) {
            state.SkipWithError("the log has no first frame or no lifted cover (is trusted time reaching the game?)");
            break;
        }
        auto since = [t0](double t) { return t >= t0 ? t - t0 : t + 86400.0 - t0; };  // past midnight
        state.SetIterationTime(since(lifted));
        firstFrames += since(shown);
        ++runs;
    }
    if (runs) state.counters["first_frame_ms"] = 1000.0 * firstFrames / runs;
    timeService.Stop();
    std::filesystem::remove_all(dir);
}
// One launch per repetition: the figures are the median of seven launches.
BENCHMARK(BM_LaunchToInteractiveMenu)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
