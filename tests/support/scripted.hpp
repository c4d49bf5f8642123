// The console pointed at a typed script inside the test process, and the end of
// a run caught as a value.
#pragma once
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/console.hpp"
#include "platform/runend.hpp"

namespace testing_support {

// Points the console at a script and a transcript for the life of the object.
class ScriptedConsole {
 public:
  explicit ScriptedConsole(const std::string& script = {}, bool echo = false) : in_(script) {
    platform::con().attach(in_, out_, echo);
  }
  ~ScriptedConsole() { platform::con().attach(std::cin, std::cout, false); }
  std::string transcript() const { return out_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

// Runs `f`; the end of the run it threw, or nothing when it returned.
template <class F>
std::optional<platform::RunEnd> runEnd(F f) {
  try {
    f();
  } catch (const platform::RunEnd& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace testing_support
