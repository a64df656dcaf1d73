/*
 * Drives a headless engine to the menu scene, pushes toasts into it and writes the resulting UI
 * tree to stdout. The command parses the options, and RunUIDump does the work inside the game that
 * RunInHeadlessGame sets up. The scene must be active before the toast system is looked up.
 */
#include "tools/ui_dump.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "levels/scene_index.h"
#include "platform/core/log.h"
#include "platform/ui/ui_tree_dump.h"
#include "tools/command_line.h"
#include "ui/toast_system.h"

namespace tools {

int RunUIDump(eng::Engine& engine, const UIDumpOptions& options) {
    // The start-up scene opens the menu 0.2 s after its start (LoadMenu); a second is plenty.
    for (double waited = 0.0; waited < 1.0 && engine.activeSceneIndex() != kMenuScene; waited += options.frameTime)
        engine.Tick(options.frameTime);
    if (engine.activeSceneIndex() != kMenuScene) {
        eng::Log::Error("tarnwick ui: the menu scene did not load");
        return 1;
    }
    ToastSystem* toasts = engine.FindObjectOfType<ToastSystem>();
    // A missing toast system matters only when there are messages; without them the loop below
    // never touches the pointer.
    if (!toasts && !options.toasts.empty()) {
        eng::Log::Error("tarnwick ui: the menu scene has no toast system");
        return 1;
    }
    for (const std::string& t : options.toasts) toasts->PushToast(t);
    engine.RunSeconds(options.afterSeconds, options.frameTime);
    std::string dump = eng::DumpUITree(engine);
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return 0;
}

CLI::App* UICommand::Add(CLI::App& cli) {
    CLI::App* cmd = cli.add_subcommand("ui", "Print the UI tree of the headless menu, with toasts pushed");
    cmd->add_option("--toast", options_.toasts, "A toast message to push (repeatable)");
    AddDecimal(*cmd, "--after", options_.afterSeconds, "Seconds to run after the pushes (default 1.5)", 0.0, false);
    AddScreenOption(*cmd);
    return cmd;
}

int UICommand::Run(const CommandContext& context) {
    // Works on a copy, so the parsed options stay as given while the frame time comes from the
    // context.
    UIDumpOptions u = options_;
    u.frameTime = context.frameTime;
    return RunInHeadlessGame(context, [&](eng::Engine& engine) { return RunUIDump(engine, u); });
}

}  // namespace tools
