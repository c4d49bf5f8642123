#pragma once
#include <array>
#include <cstddef>
#include <memory>

#include "platform/runend.hpp"
#include "series/field.hpp"

namespace ringex {

constexpr int MAXYR = 2000;   // years per series: rows of every table
constexpr int MAXSER = 400;   // series per file: columns of every table
constexpr float MISSING = -9.99f;

// A 1-based vector of N entries whose every access is checked.
template <class T, int N>
class Vec {
 public:
  Vec() : a_{} {}
  T& operator()(int i) {
    if (i < 1 || i > N) platform::boundsFault("vector", i, N);
    return a_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    if (i < 1 || i > N) platform::boundsFault("vector", i, N);
    return a_[static_cast<std::size_t>(i - 1)];
  }
  T* data() { return a_.data(); }
  const T* data() const { return a_.data(); }
  static constexpr int size() { return N; }
  void fill(const T& v) { a_.fill(v); }

 private:
  std::array<T, static_cast<std::size_t>(N)> a_;
};

// MAXYR rows (years) by MAXSER columns (series) of single-precision values,
// stored column by column; (row, col) counts from 1 and is checked, so that no
// value can land outside its column. Each table is one block for the life of
// the run, filled with the missing value when made.
class Grid {
 public:
  Grid();
  Grid(const Grid& o);
  Grid& operator=(const Grid& o);
  ~Grid();
  float& operator()(int row, int col) { return v_[index(row, col)]; }
  float operator()(int row, int col) const { return v_[index(row, col)]; }
  // Row 1 of a column; the column holds MAXYR values from there.
  float* column(int col) { return &v_[index(1, col)]; }
  const float* column(int col) const { return &v_[index(1, col)]; }
  void fill(float value);
  bool operator==(const Grid& o) const;

  static constexpr std::size_t CELLS = static_cast<std::size_t>(MAXYR) * MAXSER;

 private:
  static std::size_t index(int row, int col) {
    if (row < 1 || row > MAXYR) platform::boundsFault("table row", row, MAXYR);
    if (col < 1 || col > MAXSER) platform::boundsFault("table column", col, MAXSER);
    return static_cast<std::size_t>(col - 1) * MAXYR + static_cast<std::size_t>(row - 1);
  }
  float* v_;
};

// A table that takes its block when it is first used: until then it stands
// filled with the value of its last fill, so that a run that never uses it
// never touches its memory.
class LazyGrid {
 public:
  float& operator()(int row, int col) { return grid()(row, col); }
  float operator()(int row, int col) const { return grid()(row, col); }
  void fill(float value) {
    if (g_) g_->fill(value);
    else pending_ = value;
  }

 private:
  Grid& grid() const;
  mutable std::unique_ptr<Grid> g_;
  float pending_ = MISSING;  // the fill that the block takes when it is made
};

// First (j = 1) and last (j = 2) year of every series, with one entry more for
// the span of the file or selection.
class YearTable {
 public:
  int& operator()(int k, int j) { return j == 1 ? first(k) : (j == 2 ? last(k) : bad(j)); }
  int& first(int k) { return first_(k); }
  int& last(int k) { return last_(k); }
  int first(int k) const { return first_(k); }
  int last(int k) const { return last_(k); }

 private:
  static int& bad(int j) { platform::boundsFault("year table column", j, 2); }
  Vec<int, MAXSER + 1> first_, last_;
};

}  // namespace ringex
