#pragma once

#include <string>
#include <vector>

namespace zel {

class DialogRunner;
class ScriptArguments;
class ScriptVariables;

// The names of the variables as the forms list them: without regard to case, then exactly.
std::vector<std::string> SortedVariableNames(const ScriptVariables& variables);

// The arguments editor ("Arguments editor") over the script variables, placed by the
// runner's dialog placement. What the user changed with "&Modify" is set, a name not in the
// table added; then the variables are written to ArgsFileName (asking for a name when none
// is set).
void EditArguments(DialogRunner& runner, ScriptArguments& arguments);

}  // namespace zel
