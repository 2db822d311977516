#pragma once

#include <string>

namespace zel {

// The program's own help pages, shipped with it.
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  // The page that lists the contents of the help.
  static constexpr const char* kContentsPage = "index.html";
  // Shows the help window at a page of the help (a file name inside the help pages) and
  // returns at once; false when the page cannot be shown.
  virtual bool ShowPage(const std::string& page) = 0;
};

}  // namespace zel
