#pragma once
// Installed by the test mains, and run before any fixture sets up or tears down.
// On a server run (CTB_TEST_BACKEND=server) without a server (no CTB_TEST_SERVER),
// every test is skipped, with one notice, and the run passes. With a server that
// refuses the run's login or does not answer, no test runs and the run fails with
// the server's message. A fixture left half set up by either never reaches a test
// body or a tear-down that needs the database.

namespace ctb::test {

void checkBackendBeforeTests();

}  // namespace ctb::test
