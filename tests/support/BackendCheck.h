#pragma once
// Installed by the test mains. On a server run (CTB_TEST_BACKEND=server) without a
// server (no CTB_TEST_SERVER), every test is skipped before any fixture sets up or
// tears down, with one notice, and the run passes: a fixture left half set up by
// its own skip never reaches a test body or a tear-down that needs the database.

namespace ctb::test {

void skipEveryTestWithoutBackend();

}  // namespace ctb::test
