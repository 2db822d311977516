#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zel {

struct Platform;

// Runs the whole program on the given platform: the outer loop of sessions until the last
// one ends. Returns the process exit status: 0 after a normal end, non-zero when start-up
// failed.
int RunProgram(Platform& platform, const std::vector<std::string>& arguments);

// True when the command line asks for an unattended run (HEADLESS, abbreviated HL). The
// platform reads this before it starts its toolkit.
bool HeadlessRequested(const std::vector<std::string>& arguments);

// --help and --version are answered on standard output before any window or toolkit
// starts; the exit status then, nullopt for every other command line.
std::optional<int> AnswerBeforeStart(const std::vector<std::string>& arguments);

}  // namespace zel
