'use strict';
// What a screen needs of the terminal beyond the guard: once the terminal
// has hung up, standard descriptors that no longer point at it.
const fs = require('node:fs');
const tty = require('node:tty');

const STANDARD_FDS = [0, 1, 2];

// The standard descriptors that are terminals now.
const terminalFds = () => STANDARD_FDS.filter((fd) => tty.isatty(fd));

// A hung-up terminal answers every request with EIO, and Node's own reset of
// its standard descriptors at exit treats that as a fatal error and aborts.
// Each descriptor that was a terminal and no longer is gets /dev/null in its
// place: the reset skips a descriptor that names another file, and nothing
// written later can land in a file opened meanwhile under its number.
function detachLostTerminal(fdsThatWereTerminals) {
  for (const fd of fdsThatWereTerminals) {
    if (tty.isatty(fd)) continue;
    try {
      fs.closeSync(fd);
    } catch {
      continue;
    }
    try {
      // The lowest free number is the one just closed.
      const opened = fs.openSync('/dev/null', 'r+');
      if (opened !== fd) fs.closeSync(opened);
    } catch {
      // A closed descriptor is skipped by the reset as well.
    }
  }
}

// True when `stream` was a terminal and is no more: its end or error is a
// hangup, not the end of ordinary input.
const isLostTerminal = (stream, error) =>
  error?.code === 'EIO' || (stream?.isTTY === true && typeof stream.fd === 'number' && !tty.isatty(stream.fd));

module.exports = { terminalFds, detachLostTerminal, isLostTerminal };
