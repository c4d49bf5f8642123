#include "series/readnotes.hpp"

#include "platform/console.hpp"
#include "platform/runend.hpp"

namespace ringex {

void showTitle(std::string_view line) {
  platform::con().line();
  platform::con().line(" Title of data:");
  platform::con().line(" " + std::string(line));
}

void endAfterMessage() {
  platform::con().line();
  throw platform::RunEnd{true, 1};
}

namespace {
long noted = 0;
long cutShort = 0;
}  // namespace

void noteSeriesLine(const platform::TextUnit& u) { noted = u.lineNumber(); }

long seriesLine() { return noted; }

void noteCutShort(long line) { cutShort = line; }

long cutShortLine() { return cutShort; }

}  // namespace ringex
