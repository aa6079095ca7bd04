/*
 * Keeps two lists of callbacks and runs them after a test, so that what it left changed counts as
 * its own failure. The left-over checks run before any state is put back.
 */
#include "ProcessState.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellworth::test {

namespace {

// A function-local static is built on first use, so static initialisers in other units can
// register whatever their order.
std::vector<ProcessState>& watched() {
  static std::vector<ProcessState> states;
  return states;
}

std::vector<std::function<std::string()>>& leftOvers() {
  static std::vector<std::function<std::string()>> checks;
  return checks;
}

}  // namespace

bool watchProcessState(ProcessState state) {
  watched().push_back(std::move(state));
  return true;
}

bool watchAfterEachTest(std::function<std::string()> leftOver) {
  leftOvers().push_back(std::move(leftOver));
  return true;
}

void checkProcessStates() {
  for (const auto& leftOver : leftOvers()) {
    if (const std::string what = leftOver(); !what.empty()) ADD_FAILURE() << what;
  }
  for (const ProcessState& state : watched()) {
    if (state.atRest()) continue;
    ADD_FAILURE() << "The test left the process-wide state \"" << state.name
                  << "\" changed; the tests after it would run with it. It is put back now.";
    state.putBack();
  }
}

}  // namespace pellworth::test
