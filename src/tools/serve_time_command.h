#pragma once
// `tarnwick serve-time [--port N] [--at DATE]`: serves the stand-in of the time
// and IP-trace services (services/time_service_stand_in.h) on 127.0.0.1 until a
// signal; the port is printed on the first line.
#include <string>

#include "tools/command.h"

namespace tools {

class ServeTimeCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;

private:
    int port_ = 0;
    std::string at_;
};

}  // namespace tools
