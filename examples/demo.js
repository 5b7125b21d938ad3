#!/usr/bin/env node
'use strict';
// celldelta demo: `npm run demo` (see --help). In a terminal it is a live
// full-screen animation drawn with Renderer.render() inside a TerminalGuard;
// when standard output is not a terminal it renders a fixed number of
// frames with renderDiff and prints a summary, so it also runs in CI.
const tty = require('node:tty');
const celldelta = require('..');
const { USAGE, UsageError, parseOptions } = require('./lib/options.js');
const { runBatch } = require('./lib/batch.js');
const { runInteractive } = require('./lib/interactive.js');

function main(argv) {
  let options;
  try {
    options = parseOptions(argv);
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    process.stderr.write(`demo: ${error.message}\n\n${USAGE}`);
    process.exitCode = 2;
    return;
  }
  if (options.help) {
    process.stdout.write(USAGE);
  } else if (tty.isatty(1)) {
    runInteractive(options, celldelta);
  } else {
    runBatch(options, celldelta, (text) => process.stdout.write(text));
  }
}

main(process.argv.slice(2));
