#pragma once

#include "examine/rings.hpp"
#include "series/blocks.hpp"
#include "series/writefit.hpp"

namespace ringex {

// What became of a correction record handed back.
enum class Applied {
  Carried,     // the insertion or deletion stands in the table
  NoRingEdit,  // no correction was made, or a merge, which stays in the examination
  Refused,     // told on the console: no such column or year, or no room for it
};
// Carries an insertion or deletion of the correction record into column ICOL of
// XALL and XRAW and its years in IYRS. `work` and `serbuf` hold MAXYR + 1 values.
Applied applyCorrection(SeriesTable& t, const CorrectionRecord& c, float* work, float* serbuf);
// Takes the correction that the examination handed back, if any, and carries
// it into the table: the record is empty afterwards. The series it changes is
// marked in `changed`, where given, for the check before the corrected file
// is written.
Applied carryCorrection(SeriesTable& t, float* work, float* serbuf, SeriesToCheck* changed = nullptr);

}  // namespace ringex
