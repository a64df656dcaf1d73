#pragma once
// `tarnwick notifications`: lists the local notification schedule as the game
// left it.
#include "tools/command.h"

namespace tools {

class NotificationsCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;
};

}  // namespace tools
