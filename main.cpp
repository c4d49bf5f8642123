#include <cstdio>

#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "plot/plot.hpp"

int main() {
  ringex::SETPLIB();
  platform::removeTempFileOnSignals();
  int status = 0;
  try {
    ringex::MAIN();
  } catch (const platform::RunEnd& end) {
    platform::closeAllUnits();
    if (end.waitForReturn) platform::con().waitForReturn();
    status = end.status;
  }
  platform::closeAllUnits();
  platform::con().flush();
  if (status == platform::INPUT_ENDED)
    std::fputs("ringex: console input ended before the dialogue did; no corrected file was written\n", stderr);
  return status;
}
