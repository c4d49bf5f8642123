/*
 * Prints a reader's title line under a heading, or ends the run after a message by throwing
 * RunEnd.
 */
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

}  // namespace ringex
