// The selection and plot blocks filled from a few series, as the examination
// dialogue leaves them for a drawing.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

struct PickedSeries {
  std::string id;
  int first;                  // year of the first value
  std::vector<float> values;  // one per year
};

// Fills the selection block with the series and the plot block for the window
// izf..izl the way the examination dialogue leaves them for a drawing: clip
// entries for the series that pass the window test, NCURVE their number, the
// value range of the cells inside the window, the labels and the plot file
// name built from `fname`. Pick l comes from column l of the series table.
void fillPlotBlocks(const std::vector<PickedSeries>& series, int izf, int izl,
                    const std::string& fname = "data.rwl");

}  // namespace testing_support
