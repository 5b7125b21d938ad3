'use strict';
// Preloaded into the arm64 Node that runs under qemu-user. The kernel cannot
// start an arm64 binary by itself here, so children started with
// process.execPath (the test runner's files, the tests' own children) go
// through the wrapper script that runs qemu.
if (process.env.CELLDELTA_ARM64_NODE) process.execPath = process.env.CELLDELTA_ARM64_NODE;
