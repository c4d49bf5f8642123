#pragma once
#include <string>
#include <string_view>

namespace platform {

// Tab width for all text input: 8, or the leading number of TABSIZE.
// 0 means tabs are kept as they are.
int tabWidth();

// Turns a raw line as read (line feed already removed) into the text the
// readers see: carriage returns dropped, tabs expanded to the tab width.
std::string cookLine(std::string_view raw);
// The same into `out`, which keeps its storage from line to line.
void cookLine(std::string_view raw, std::string& out);

// Columns from..to (1-based, inclusive) of a line, blank-padded when short.
std::string cols(std::string_view line, int from, int to);

// The line cut or blank-padded to exactly w characters.
std::string padTo(std::string_view s, int w);

}  // namespace platform
