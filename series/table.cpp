#include "series/table.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ringex {

namespace {

// The block of a table, in whole huge pages where the system has them: the
// first fill of a table then costs a few page faults instead of hundreds.
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t BYTES = (Grid::CELLS * sizeof(float) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;

float* allocate() {
  void* p = std::aligned_alloc(HUGE_PAGE, BYTES);
  if (p == nullptr) throw std::bad_alloc();
  madvise(p, BYTES, MADV_HUGEPAGE);  // a hint; without huge pages nothing changes
  return static_cast<float*>(p);
}

}  // namespace

Grid::Grid() : v_(allocate()) { fill(MISSING); }

Grid::Grid(const Grid& o) : v_(allocate()) { std::memcpy(v_, o.v_, CELLS * sizeof(float)); }

Grid& Grid::operator=(const Grid& o) {
  if (this != &o) std::memcpy(v_, o.v_, CELLS * sizeof(float));
  return *this;
}

Grid::~Grid() { std::free(v_); }

// A block of the value stored again and again: a few wide stores a block.
void Grid::fill(float value) {
  constexpr std::size_t BLOCK = 16;
  static_assert(CELLS % BLOCK == 0);
  float block[BLOCK];
  std::fill(block, block + BLOCK, value);
  for (std::size_t i = 0; i < CELLS; i += BLOCK) std::memcpy(v_ + i, block, sizeof block);
}

Grid& LazyGrid::grid() const {
  if (!g_) {
    g_ = std::make_unique<Grid>();
    if (pending_ != MISSING) g_->fill(pending_);
  }
  return *g_;
}

bool Grid::operator==(const Grid& o) const { return std::equal(v_, v_ + CELLS, o.v_); }

}  // namespace ringex
