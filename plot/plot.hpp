#pragma once

namespace ringex {

// Sets PLPLOT_LIB to the font directory the system was built with.
void SETPLIB();
// Draws the selection over the plot window and runs the plot options menu.
void PLOTSR();

}  // namespace ringex
