'use strict';
// The ways a process ends without the program's own say: signals, an
// uncaught exception, process.exit(). Each restores the terminal first.
const SIGNALS = Object.freeze(['SIGTERM', 'SIGINT', 'SIGHUP']);

// `on.signal(name)`, `on.exception(error)` and `on.exit()` are called on
// those paths; returns the function that takes the listeners away again.
function installExits(on) {
  const signals = SIGNALS.map((name) => [name, () => on.signal(name)]);
  // The monitor sees the exception before Node prints it, so the report
  // lands on the restored screen. A program with its own handler goes on
  // running, and keeps its screen.
  const monitor = (error) => {
    if (process.listenerCount('uncaughtException') === 0) on.exception(error);
  };
  const exit = () => on.exit();
  for (const [name, listener] of signals) process.on(name, listener);
  process.on('uncaughtExceptionMonitor', monitor);
  process.on('exit', exit);
  return function uninstall() {
    for (const [name, listener] of signals) process.off(name, listener);
    process.off('uncaughtExceptionMonitor', monitor);
    process.off('exit', exit);
  };
}

// Once the last listener is gone the signal has its default action again,
// so raising it anew ends the process as the signal would have, and the
// exit status says so. A program that listens itself decides instead.
function reraise(signal) {
  if (process.listenerCount(signal) === 0) process.kill(process.pid, signal);
}

module.exports = { SIGNALS, installExits, reraise };
