/*
 * Hands out the run's single series table, selection and work vector, each built at its first
 * call.
 */
#include "series/blocks.hpp"

namespace ringex {

SeriesTable& table() {
  static SeriesTable t;
  return t;
}
SelectionBlock& selection() {
  static SelectionBlock s;
  return s;
}
Vec<float, MAXYR + 1>& WORK() {
  static Vec<float, MAXYR + 1> w;
  return w;
}

}  // namespace ringex
