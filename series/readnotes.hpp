#pragma once
#include <string>
#include <string_view>

namespace ringex {

// What the error lines of the readers show in place of a line when the file
// ended where one more line was needed.
inline constexpr std::string_view END_OF_FILE_LINE = "(end of file)";

// The first text line before a series: an empty line, " Title of data:" and the
// line with a blank before it.
void showTitle(std::string_view line);

// Ends the run after a reader's message: an empty line, then a wait for Return.
[[noreturn]] void endAfterMessage();

}  // namespace ringex
