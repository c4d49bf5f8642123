#pragma once
#include <iostream>
#include <sstream>
#include <string>

#include "platform/console.hpp"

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

}  // namespace testing_support
