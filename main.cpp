#include <cstdio>
#include <cstring>

#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "platform/endsignals.hpp"
#include "plot/plot.hpp"

int main() {
  ringex::SETPLIB();
  platform::handleEndingSignals();
  platform::setInterruptNote("no corrected file was written");
  int status = 0;
  try {
    ringex::MAIN();
  } catch (const platform::RunEnd& end) {
    platform::closeAllUnits();
    if (end.waitForReturn) platform::con().waitForReturn();
    status = end.status;
  }
  platform::closeAllUnits();
  // What standard error says stands on a line of its own, not after a prompt.
  platform::con().endLine();
  if (status == platform::INPUT_ENDED)
    std::fputs("ringex: console input ended before the dialogue did; no corrected file was written\n", stderr);
  // What the run showed is lost: no end of it passes for a clean one.
  if (const int error = platform::con().outputError(); error != 0) {
    std::fprintf(stderr, "ringex: standard output could not be written (%s): the run's messages are lost\n",
                 std::strerror(error));
    if (status == 0) status = platform::OUTPUT_LOST;
  }
  return status;
}
