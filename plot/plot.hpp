#pragma once
#include <span>

#include "series/field.hpp"
#include "series/table.hpp"

namespace ringex {

// The drawing options that PLOTSR keeps for the whole run and hands by
// reference to PLOPTS and AXTICS.
struct PlotSettings {
  Field<8> DEV;                  // device keyword: "win3" the screen, "psc" a save
  int IOPT = 0;                  // option number for PLOPTS; 99 resets
  int BGR = 0, BGG = 0, BGB = 0; // background colour
  int IFRCOL = 0;                // colour index of the axes and the frame
  int ITXCOL = 0;                // colour index of the labels and the title
  Vec<int, 2> LSTY;              // (1) line style, (2) pen width of the first series
  Vec<int, 2> LCOL;              // (1) colour of the other series, (2) of the first
  float XTICK = 0;
  int NXSUB = 0;
  float YTICK = 0;
  int NYSUB = 0;
  float ZTICK = 0;               // a z axis that nothing draws: shown and changed only
  int NZSUB = 0;
  float XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;  // the world window
  float ZMIN = 0, ZMAX = 0;
};

// Fixed storage for the whole run.
PlotSettings& plotSettings();

// Sets PLPLOT_LIB to the font directory the system was built with.
void SETPLIB();
// Draws the selection over the plot window and runs the plot options menu.
void PLOTSR();

// One plot setting edited on the console (IOPT 1 to 17), or the defaults back (99).
void PLOPTS(Field<8>& DEV, int& IOPT, int& BGR, int& BGG, int& BGB, Vec<int, 2>& LSTY, Vec<int, 2>& LCOL,
            int& ITXCOL, int& IFRCOL, int& NXSUB, int& NYSUB, int& NZSUB, float& XTICK, float& YTICK,
            float& ZTICK, float& XMAX, float& XMIN, float& YMAX, float& YMIN);

// Tick spacings and subdivisions from the axis spans; YMAX and ZMAX are rounded up.
void AXTICS(float& XMIN, float& XMAX, float& YMIN, float& YMAX, float& ZMIN, float& ZMAX, int& NXSUB,
            int& NYSUB, int& NZSUB, float& XTICK, float& YTICK, float& ZTICK);

// Moves the text of a field that starts with blanks to its front.
void LJUST(std::span<char> STR);
template <int L>
void LJUST(Field<L>& STR) {
  LJUST(std::span<char>(STR.data(), static_cast<std::size_t>(L)));
}

}  // namespace ringex
