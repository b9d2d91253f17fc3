#pragma once

#include <gtest/gtest.h>

#include "vcl/System.hpp"
#include "vcl/Testing.hpp"

// Runs `operation` once for every allocation it makes, failing that allocation: each run must
// either succeed untouched or hand the platform's out-of-memory exception to its caller, and
// `sound` must hold after every failed run. Returns the number of allocations swept.
template <class Operation, class Sound>
int SweepAllocationFailures(Operation operation, Sound sound) {
  for (int failAt = 0; failAt < 100000; ++failAt) {
    bool raised = false;
    bool happened = false;
    {
      Testing::TAllocationFailure failure(failAt);
      try {
        operation();
      } catch (const System::EOutOfMemory&) {
        raised = true;
      }
      happened = failure.Happened();
    }
    if (!happened) {
      EXPECT_FALSE(raised);
      testing::Test::RecordProperty("allocations_swept", failAt);
      return failAt;
    }
    EXPECT_TRUE(raised) << "allocation " << failAt << " failed and the caller was not told";
    sound();
  }
  ADD_FAILURE() << "the operation never completed";
  return -1;
}
