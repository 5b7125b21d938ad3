// The terminal half of the package for a build of the core that has no
// terminal of its own: terminalSize() and TerminalGuard on Node's own tty,
// with the native module's behaviour, sequences, errors and messages.
//
// Not in strict mode on purpose: the native module's functions carry the
// own properties (arguments, caller, prototype) of sloppy functions, and
// these stand in for them. What they do is in the files beside this one.
const guard = require('./guard.js');
const { currentSizeObject } = require('./size.js');

// Reads neither its arguments nor `this`.
function terminalSize() {
  return currentSizeObject();
}

function TerminalGuard() {
  guard.construct(new.target, this, arguments[0]);
}

function getSize() {
  return guard.getSize(this, new.target);
}

function leave() {
  return guard.leave(this, new.target);
}

// The prototype as the native class defines it: the methods, writable,
// enumerable and configurable, in their order, then the constructor.
const methods = { getSize, leave };
const prototype = {};
for (const name of Object.keys(methods)) {
  Object.defineProperty(prototype, name, { value: methods[name], writable: true, enumerable: true, configurable: true });
}
Object.defineProperty(prototype, 'constructor', { value: TerminalGuard, writable: true, enumerable: false, configurable: true });
TerminalGuard.prototype = prototype;

module.exports = { terminalSize, TerminalGuard };
