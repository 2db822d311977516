#include "platform/program_folders.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "platform/help.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// The first of the candidate folders that passes the test, in its shortest form; empty
// when none does.
template <typename Test>
std::string FirstFolder(std::initializer_list<fs::path> candidates, Test holds) {
  for (const fs::path& folder : candidates) {
    std::error_code error;
    if (holds(folder, error) && !error) return folder.lexically_normal().string();
  }
  return {};
}

}  // namespace

ProgramFolders FindProgramFolders(const std::string& programFolder,
                                  const std::string& installedData) {
  const fs::path beside(programFolder);
  const fs::path installed = beside / installedData;
  ProgramFolders folders;
  // A help folder counts only with its contents page: an empty or half-copied one would
  // only show the user an error.
  folders.help = FirstFolder({beside / "help", installed / "help"},
                             [](const fs::path& folder, std::error_code& error) {
                               return fs::is_regular_file(folder / HelpViewer::kContentsPage,
                                                          error);
                             });
  folders.examples = FirstFolder({beside / "examples", installed / "examples"},
                                 [](const fs::path& folder, std::error_code& error) {
                                   return fs::is_directory(folder, error);
                                 });
  return folders;
}

}  // namespace zel
