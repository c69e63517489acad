#pragma once

namespace quanvel::test {

// Makes the application object again when a test has shut it down; the start-up
// tests share one per process.
void ensureApplication();

} // namespace quanvel::test
