// zelsend: sends script lines to a running Zel of the same user and prints its answer
// (docs/IPC.md). The work is the core's RunSendCommand over the Unix-domain socket channel.

#include <cstdio>
#include <string>
#include <vector>

#include "ipc/send_command.h"
#include "platform/posix/unix_ipc.h"
#include "platform/qt/steady_clock.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  zel::UnixIpcConnector connector;
  const zel::SteadyClock clock;
  std::string out;
  std::string err;
  const int status = zel::RunSendCommand(arguments, connector, clock, &out, &err);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  return status;
}
