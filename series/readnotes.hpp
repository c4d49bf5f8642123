#pragma once
#include <string>
#include <string_view>

#include "platform/textunit.hpp"

namespace ringex {

// What the error lines of the readers show in place of a line when the file
// ended where one more line was needed.
inline constexpr std::string_view END_OF_FILE_LINE = "(end of file)";

// The first text line before a series: an empty line, " Title of data:" and the
// line with a blank before it.
void showTitle(std::string_view line);

// Ends the run after a reader's message: an empty line, then a wait for Return.
[[noreturn]] void endAfterMessage();

// The line on which the series that a reader returned last was found: its
// header, or its first data line. READALL names it when the reading stops there.
void noteSeriesLine(const platform::TextUnit& u);
long seriesLine();

// A series that the end of the file cut short (a Tucson series without its end
// marker, a "#" line without its header): the line it begins on, 0 for none.
// READALL names it after the summary line, since it is read as the end of the file.
void noteCutShort(long line);
long cutShortLine();

}  // namespace ringex
