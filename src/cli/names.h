// File names as the command line writes them among its own lines.
#pragma once

#include <string>
#include <string_view>

namespace cli
{

// The name as it is when it holds no control character; else quoted for
// the shell, as the GNU tools' shell-escape style does: in single quotes,
// each control character as $'\n' or $'\ooo' between them and each quote
// as '\''.  A newline in a name cannot then make a line of its own in the
// output.
std::string quotename(std::string_view name);

} // namespace cli
