#pragma once

namespace ringex {

// What became of a ring correction in the examination.
enum class RingCorrection {
  Made,         // the selection block holds it, to be drawn
  Impossible,   // said so: the series has no ring it could apply to
  LeftAsItWas,  // said so: an insertion or deletion answered with neither A nor B
};

// Insert (I), delete (D) or merge (M) rings in one picked series of the
// selection block, filling the correction record when an insertion or
// deletion is to be carried into the table, or a merge answered with A or B.
RingCorrection correctRing(char option);

}  // namespace ringex
