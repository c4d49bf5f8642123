// Tucson measurement and index lines and whole measurement series, written for
// the readers to read.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "series/tucson.hpp"

namespace testing_support {

// A measurement line: identifier in columns 1-8, year in 9-12, values in 6 columns each.
inline std::string meas(const std::string& id, int year, const std::vector<int>& values) {
  char buf[16];
  std::string s = id;
  s.resize(8, ' ');
  std::snprintf(buf, sizeof buf, "%4d", year);
  s += buf;
  for (int v : values) {
    std::snprintf(buf, sizeof buf, "%6d", v);
    s += buf;
  }
  return s + "\n";
}

// An index line: identifier in columns 1-6, year in 7-10, value and count pairs.
inline std::string idx(const std::string& id, int year, const std::vector<std::pair<int, int>>& pairs) {
  char buf[16];
  std::string s = id;
  s.resize(6, ' ');
  std::snprintf(buf, sizeof buf, "%4d", year);
  s += buf;
  for (auto [v, c] : pairs) {
    std::snprintf(buf, sizeof buf, "%4d%3d", v, c);
    s += buf;
  }
  return s + "\n";
}

// Ten index pairs: `fillers` fillers, the values (count 5), fillers up to ten.
inline std::vector<std::pair<int, int>> fillersThen(int fillers, const std::vector<int>& values) {
  std::vector<std::pair<int, int>> p(static_cast<std::size_t>(fillers), {9990, 0});
  for (int v : values) p.push_back({v, 5});
  while (p.size() < 10) p.push_back({9990, 0});
  return p;
}

// A whole measurement series of n values (all `value`) from `first`, ended by 999.
inline std::string measSeries(const std::string& id, int first, int n, int value) {
  std::string text;
  int year = first;
  int left = n;
  bool ended = false;
  while (!ended) {
    const int onLine = year == first ? ringex::decadeCount(year) : 10;
    std::vector<int> v;
    while (static_cast<int>(v.size()) < onLine && !ended) {
      if (left > 0) {
        v.push_back(value);
        --left;
      } else {
        v.push_back(999);
        ended = true;
      }
    }
    text += meas(id, year, v);
    year = year - (year % 10 + 10) % 10 + 10;
  }
  return text;
}

}  // namespace testing_support
