#pragma once

#include <QString>

namespace pellworth::test {

// The temporary profile every test process runs in: HOME and the XDG folders point
// below it, so no test reads or writes a real user's files.
QString temporaryProfileRoot();

// Makes the temporary profile and points the environment at it, once per process: before
// every other static initialiser of a test program, and again (doing nothing) from its main.
void enterTemporaryProfile();

}  // namespace pellworth::test
