#pragma once
// A fresh pseudo-terminal in cooked mode for each test.
#include <gtest/gtest.h>

#include "terminal_test_support.hpp"
#include "termios_oracle.hpp"

namespace terminal_test {

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pty = openPty();
    ASSERT_TRUE(pty) << "openpty failed";
    pty_ = std::move(*pty);
    ASSERT_TRUE(makeCooked(slave()));
  }
  int slave() const { return pty_.slave.get(); }

  Pty pty_;
};

}  // namespace terminal_test
