#pragma once

#include "series/field.hpp"

namespace ringex {

// The insertion, deletion or merge that the examination hands back to the
// main dialogue: filled by correctRing, taken by carryCorrection (apply.hpp).
struct CorrectionRecord {
  bool MADE = false;              // a correction was handed back
  int ICOL = 0;                   // column of the series table of the corrected series
  Field<8> CORID;                 // its identifier, for the messages
  int IYRCOR = 0;                 // year of the correction
  char SHIFTC = ' ';              // as typed: A/a after moves, B/b before moves
  char OPTC = ' ';                // as typed: I/i insert, D/d delete, M/m merge
};

// Fixed storage for the whole run.
CorrectionRecord& correction();

// What became of a ring correction in the examination.
enum class RingCorrection {
  HandedBack,   // the selection block holds it, to be drawn; the correction record holds it too
  Kept,         // the selection block holds it, to be drawn: a merge answered with neither A nor B
  Impossible,   // said so: the series has no ring it could apply to
  LeftAsItWas,  // said so: an insertion or deletion answered with neither A nor B
};

// Insert (I), delete (D) or merge (M) rings in one picked series of the
// selection block. An insertion or deletion, and a merge answered with A or
// B, is handed back in the correction record.
RingCorrection correctRing(char option);

}  // namespace ringex
