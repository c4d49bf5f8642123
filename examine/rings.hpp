#pragma once

namespace ringex {

// Insert (I), delete (D) or merge (M) rings in one picked series of the
// selection block, filling the correction record. False, after a message,
// when the chosen series has no ring the correction could apply to.
bool correctRing(char option);

}  // namespace ringex
