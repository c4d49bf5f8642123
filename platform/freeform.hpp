#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Free-form items of a line: runs of characters separated by blanks or commas.
std::vector<std::string> freeItems(std::string_view line);
// A free-form real: optional sign, digits with or without a point, optional
// exponent (E or D). Nothing else may stand in the item.
std::optional<double> parseFreeReal(std::string_view item);
// A free-form whole number: optional sign and digits that fit 32 bits.
std::optional<int> parseFreeInt(std::string_view item);

// The console's free-form reads: the first item of the next line that is not
// empty (empty lines are passed over without a new prompt; the rest of the line
// is ignored). Empty optional when that item does not read as the number asked for.
std::optional<double> askReal();
std::optional<int> askInt();

}  // namespace platform
