#pragma once

#include <set>

namespace zel {

class Program;

// The commands of the menus, the accelerators and the user menus, carried out one at a time
// from the main cycle.
class CommandDispatcher {
 public:
  explicit CommandDispatcher(Program& program) : program_(program) {}

  // Carries out the command (0: nothing), then brings the menu states up to date.
  void DispatchCommand(int id);
  void UpdateMenuStates();

  // Commands whose feature is not built yet: their items are shown disabled and the command
  // does nothing.
  static const std::set<int>& NotBuilt();
  // Commands carried out here, with or without a menu item.
  static bool Handles(int id);

 private:
  void Run(int id);
  void ThresholdDialog();
  void KeepLinesToClipboard(bool emptyFirst);
  void KeepLinesToFile(bool append);
  void SaveKeptLines();

  Program& program_;
};

}  // namespace zel
