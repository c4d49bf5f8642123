#pragma once
#include <climits>
#include <span>

#include "series/blocks.hpp"
#include "series/field.hpp"
#include "series/table.hpp"

namespace ringex {

// What the examination dialogue hands the plot: written by EXAMIN before each
// drawing, read by PLOTSR.
struct PlotBlock {
  int IZF = 0, IZL = 0;           // window years
  float XMINP = 0, XMAXP = 0;     // the same as reals
  float YMINP = 0, YMAXP = 0;     // value range
  int NCURVE = 0;                 // entries of the clip table
  int IYR0 = 0;                   // year of row 1 of XSEL at the examination's entry
  Vec<int, MAXSER> CLIPF, CLIPL;  // per entry: first and last year inside the window
  Field<60> XLABEL, YLABEL;
  Field<80> PTITLE;
  Field<PATH_MAX + 10> PLTFILE;  // the data file's name and "_DATA.PLTS"
  Vec<Field<8>, MAXSER> LEGEND;
};

// Whether pick l of the selection takes an entry of the clip table: it ends
// after the window's first year or begins before its last, both strictly.
// The k-th pick that passes takes entry k, in the examination's redraw and in
// the drawing alike.
inline bool inWindow(const SelectionBlock& s, const PlotBlock& p, int l) {
  return s.ILAST(l) > p.IZF || s.IFIRST(l) < p.IZL;
}

// A pick that passes but has no year in the window (it lies wholly outside
// it) takes an empty entry, its first year after its last: it draws nothing
// and gives the value range nothing.
inline bool emptyEntry(const PlotBlock& p, int k) { return p.CLIPF(k) > p.CLIPL(k); }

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
PlotBlock& plotBlock();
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
