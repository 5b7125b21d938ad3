#pragma once
// A shell script named tput in a scratch directory, put first on PATH by a
// child process. Every run appends its argument count and first argument to
// the file "calls", so tests can see whether, how often and how it ran.
#include <cstdlib>
#include <optional>
#include <string>

#include "terminal_test_support.hpp"

namespace terminal_test {

class FakeTput {
 public:
  // Each body is shell code run for that capability name.
  FakeTput(const std::string& cols, const std::string& lines) {
    const std::string dir = dir_.path().string();
    dir_.write("tput",
               "#!/bin/sh\n"
               "cd '" + dir + "'\n"
               "echo \"$# $1\" >> calls\n"
               "case \"$1\" in\n"
               "  cols) " + cols + " ;;\n"
               "  lines) " + lines + " ;;\n"
               "esac\n",
               true);
  }

  // Call in the child only: the PATH of the test runner stays as it was.
  bool install() const {
    const char* path = std::getenv("PATH");
    const std::string value = dir_.path().string() + ":" + (path ? path : "/usr/bin:/bin");
    return ::setenv("PATH", value.c_str(), 1) == 0;
  }

  const ScratchDir& dir() const { return dir_; }
  std::optional<std::string> calls() const { return dir_.read("calls"); }

 private:
  ScratchDir dir_;
};

}  // namespace terminal_test
