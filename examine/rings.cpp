#include "examine/rings.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "examine/examine.hpp"
#include "examine/ringedit.hpp"
#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/freeform.hpp"
#include "series/blocks.hpp"

namespace ringex {

using platform::askInt;
using platform::con;
using platform::promptArrow;

namespace {

// Asks for the picked series until the number names one of them.
int askSequenceNumber(const SelectionBlock& s) {
  con().line();
  con().line(" Enter the series sequence number to adjust:");
  con().line();
  for (int k = 1; k <= s.NSEL; ++k) con().line("   " + platform::fmtInt(k, 5) + "  " + s.SERID(k).str());
  for (;;) {
    con().line();
    promptArrow(" Okay, so enter the number already!");
    std::optional<int> n = askInt();
    if (n && *n >= 1 && *n <= s.NSEL) return *n;
  }
}

// Asks with the same prompt until the year lies from `from` to `to`.
int askYear(const char* text, int from, int to) {
  for (;;) {
    promptArrow(text);
    std::optional<int> y = askInt();
    if (y && *y >= from && *y <= to) return *y;
  }
}

char askShift(const char* before, const char* after) {
  con().line();
  con().line(before);
  promptArrow(after);
  return firstChar(con().readLine());
}

// The series' cells in XSEL, by year; cells that fall outside the table are
// not stored.
struct Cells {
  SelectionBlock& s;
  int col;
  bool has(int year) const { return s.row(year) >= 1 && s.row(year) <= MAXYR; }
  float get(int year) const { return has(year) ? s.XSEL(s.row(year), col) : MISSING; }
  void set(int year, float v) const {
    if (has(year)) s.XSEL(s.row(year), col) = v;
  }
};

// An insertion or deletion moves no year unless A or B says which part moves:
// any other answer leaves the series as it was.
bool leftAsItWas(char shift) {
  if (isLetter(shift, 'A') || isLetter(shift, 'B')) return false;
  con().line(" *** Neither A nor B: the series is left as it was");
  return true;
}

}  // namespace

CorrectionRecord& correction() {
  static CorrectionRecord c;
  return c;
}

RingCorrection correctRing(char option) {
  SelectionBlock& s = selection();
  auto& work = WORK();

  const int k = askSequenceNumber(s);
  const int F = s.IFIRST(k), L = s.ILAST(k), N = L - F + 1;
  const bool merge = isLetter(option, 'M'), insert = isLetter(option, 'I');
  if (N < (merge ? 2 : insert ? 0 : 1)) {
    con().line(" *** Series " + s.SERID(k).trimmed() + " has no rings to " + (merge ? "merge" : "delete"));
    return RingCorrection::Impossible;
  }
  const Cells cells{s, k};

  int year = 0;        // the year handed back
  char shift = ' ';
  int Y = 0;           // the year of the ring edit
  char edit = option;  // a merge adds the second ring to the first and deletes it
  if (insert) {
    Y = year = askYear(" Enter the year you want to INSERT", F, L + 1);
    shift = askShift(" Shift series <<== [B]efore or", " Shift series ==>> [A]fter INSERT?");
    if (leftAsItWas(shift)) return RingCorrection::LeftAsItWas;
  } else if (merge) {
    int first = 0, second = 0;
    for (;;) {
      con().line(" Enter the 2 years you want to MERGE:");
      std::optional<int> a = askInt();
      if (!a) continue;
      std::optional<int> b = askInt();
      // Both within the series first, so that their difference cannot overflow.
      if (!b || std::min(*a, *b) < F || std::max(*a, *b) > L) continue;
      if (std::abs(*a - *b) != 1) continue;
      first = *a;
      second = *b;
      break;
    }
    shift = askShift(" Shift series ==>> [B]efore or", " Shift series <<== [A]fter MERGE?");
    year = isLetter(shift, 'B') ? first : second;
    Y = std::min(first, second) + 1;
    edit = 'D';
  } else {
    Y = year = askYear(" Enter the year you want to DELETE", F, L);
    shift = askShift(" Shift series ==>> [B]efore or", " Shift series <<== [A]fter DELETE?");
    if (leftAsItWas(shift)) return RingCorrection::LeftAsItWas;
  }

  for (int j = 1; j <= N; ++j) work(j) = cells.get(F + j - 1);
  if (merge) {
    const int E = Y - F;  // the earlier ring, which takes the later one's value
    work(E) = static_cast<float>(static_cast<double>(work(E)) + work(E + 1));
  }
  const SeriesYears now = editRing(work.data(), F, L, Y, edit, shift);
  dropYearsGivenUp(F, L, now, [&cells](int y) { cells.set(y, MISSING); });
  s.IFIRST(k) = now.first;
  s.ILAST(k) = now.last;
  for (int y = now.first; y <= now.last; ++y) cells.set(y, work(y - now.first + 1));

  // Only a merge comes here answered with neither A nor B: it stays in the examination.
  if (!isLetter(shift, 'A') && !isLetter(shift, 'B')) return RingCorrection::Kept;
  correction() = CorrectionRecord{true, s.ISEL(k), s.SERID(k), year, shift, option};
  return RingCorrection::HandedBack;
}

}  // namespace ringex
