/*
 * Reads the format choice: the typed answer is moved to the left of its field, its count of
 * non-blank characters becomes an "(In)" layout, and that layout reads the integer back; FMTMENU
 * asks until it gets 1 to 4.
 */
#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"

namespace ringex {

using platform::con;

void MKIFMT(std::string& STR, std::string& FMT) {
  const int L = static_cast<int>(STR.size());
  int b = 0;
  while (b < L && STR[static_cast<std::size_t>(b)] == ' ') ++b;
  // An all-blank answer moves nothing; n is then 0, and the layout "(I0)" reads no value.
  if (b == L) b = 0;
  int n = 0;
  for (char c : STR)
    if (c != ' ') ++n;
  if (b > 0) {
    // Example: "  12" padded to 10 gives b = 2 and n = 2, so "12" moves to the front, the rest
    // turns blank, and FMT becomes "(I2)".
    for (int i = 1; i <= n; ++i) STR[static_cast<std::size_t>(i - 1)] = STR[static_cast<std::size_t>(b + i - 1)];
    for (int i = n + 1; i <= L; ++i) STR[static_cast<std::size_t>(i - 1)] = ' ';
  }
  BLANK(FMT);
  std::string layout = "(I" + std::to_string(n) + ")";
  for (std::size_t i = 0; i < layout.size() && i < FMT.size(); ++i) FMT[i] = layout[i];
}

std::optional<int> readIntLayout(const std::string& STR, const std::string& FMT) {
  // FMT is "(In)" as MKIFMT builds it; a width of 0 reads nothing.
  std::size_t close = FMT.find(')');
  if (FMT.rfind("(I", 0) != 0 || close == std::string::npos) return std::nullopt;
  std::optional<int> width = platform::readInt(FMT.substr(2, close - 2));
  if (!width || *width < 1) return std::nullopt;
  return platform::readInt(std::string_view(STR).substr(0, static_cast<std::size_t>(*width)));
}

void FMTMENU(int& ICHOICE) {
  std::string ans(10, ' ');
  std::string fmt(10, ' ');
  for (;;) {
    BLANK(ans);
    con().line();
    con().line("     Tree-ring measurement types (/ to exit, H for help):");
    con().line(platform::padTo("     Raw measurements  (TUCSON format)", 44) + "1");
    con().line(platform::padTo("     Tree-ring indices (TUCSON format)", 44) + "2");
    con().prompt(platform::padTo("     Enter your data format type", 39) + "==>  ");
    ans = platform::padTo(con().readLine(), 10);
    // Only a '/' in the first column ends the run; with blanks before it, the answer is read as a
    // number instead.
    if (ans[0] == '/') throw platform::RunEnd{false, 0};
    MKIFMT(ans, fmt);
    std::optional<int> choice = readIntLayout(ans, fmt);
    if (choice && *choice >= 1 && *choice <= 4) {
      ICHOICE = *choice;
      return;
    }
  }
}

}  // namespace ringex
