// Reference tables in CSV (a row per year, a column per series) read into series.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "support/session.hpp"

namespace testing_support {

// One series of a reference CSV file: its column name, first year and values
// in millimetres, from its first to its last year with a value.
struct CsvSeries {
  std::string id;
  int first = 0;
  std::vector<float> values;
};

// The series of a CSV file of one row per year and one column per series,
// "NA" where a series has no value.
inline std::vector<CsvSeries> readReferenceCsv(const std::string& path) {
  auto cells = [](const std::string& row) {
    std::vector<std::string> out(1);
    for (char c : row) {
      if (c == ',') out.emplace_back();
      else if (c != '"' && c != '\r') out.back().push_back(c);
    }
    return out;
  };
  std::vector<std::string> rows = splitLines(readFile(path));
  std::vector<std::string> head = cells(rows.at(0));
  std::vector<CsvSeries> series(head.size() - 1);
  for (std::size_t j = 1; j < head.size(); ++j) series[j - 1].id = head[j];
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::vector<std::string> row = cells(rows[r]);
    const int year = std::atoi(row.at(0).c_str());
    for (std::size_t j = 1; j < row.size(); ++j) {
      if (row[j] == "NA") continue;
      CsvSeries& s = series[j - 1];
      if (s.values.empty()) s.first = year;
      s.values.resize(static_cast<std::size_t>(year - s.first + 1), -9.99f);
      s.values.back() = std::strtof(row[j].c_str(), nullptr);
    }
  }
  return series;
}

}  // namespace testing_support
