#pragma once

#include <functional>
#include <string>

namespace pellworth::test {

// A process-wide setting that a test may change for itself: a quitting flag, a time-out scale,
// the default locale. After every test each one must be back at rest; one that is not fails the
// test that left it and is put back, so that no test fails for what another one left behind
// (which a shuffled order shows only now and then).
struct ProcessState {
  std::string name;
  std::function<bool()> atRest;
  std::function<void()> putBack;
};

// Fails the test after which `leftOver` names anything (what the test left behind).
bool watchAfterEachTest(std::function<std::string()> leftOver);

// Watches `state` after every test of the program. Returns true, for a static initialiser.
bool watchProcessState(ProcessState state);

// Checks every watched state; called after each test by the test programs' main.
void checkProcessStates();

}  // namespace pellworth::test
