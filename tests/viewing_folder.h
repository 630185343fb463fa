// A fixture for end-to-end tests: a temporary folder ready for a viewing, with the companion
// file and a small file to view, "data.bin".
#pragma once

#include <gtest/gtest.h>

#include "tests/program_run.h"

namespace kelto::testing {

class ViewingFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("standard.nam", "");
    folder_.Write("data.bin", "abc");
  }
  TemporaryDirectory folder_;
};

}  // namespace kelto::testing
