// Placeholders until the plot is built.
#include <cstdlib>

#include "plot/plot.hpp"

namespace ringex {

void SETPLIB() { setenv("PLPLOT_LIB", RINGEX_PLPLOT_FONT_DIR, 1); }
void PLOTSR() {}

}  // namespace ringex
