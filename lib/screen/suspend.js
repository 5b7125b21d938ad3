'use strict';
// Suspend and resume: Ctrl+Z or SIGTSTP gives the terminal back and stops
// the process as the signal's default action stops it; SIGCONT takes the
// terminal again.
const os = require('node:os');

// Signal listeners keep no process alive, and with input paused nothing
// else may: the process would end as soon as it was continued.
const keepAlive = () => setInterval(() => {}, 0x7fffffff);

class JobControl {
  #screen;
  #suspended = false;
  #keepAlive = null;

  // `screen.ended()` tells whether the screen has ended; `screen.leave()`
  // gives the terminal back and returns what failed, or null;
  // `screen.failed(error)` ends the screen after a failed leave;
  // `screen.stopped()` is told once the terminal is given back;
  // `screen.enter()` takes it again and returns false when it cannot;
  // `screen.resumed()` is told once it has.
  constructor(screen) {
    this.#screen = screen;
  }

  // Between the stop and the SIGCONT that resumes the process.
  get suspended() {
    return this.#suspended;
  }

  listen() {
    process.on('SIGTSTP', this.#onStop);
  }

  // A program that listens for SIGTSTP itself decides what a stop is; a
  // system without job control signals (Windows) has no stop to make.
  mayStop() {
    if (os.constants.signals.SIGTSTP === undefined) return false;
    return process.listeners('SIGTSTP').every((listener) => listener === this.#onStop);
  }

  #onStop = () => {
    if (this.mayStop()) this.suspend();
  };

  // Our listener is taken off so that the default is back for the signal
  // raised. The process goes on inside kill() once continued; SIGCONT then
  // enters again.
  suspend() {
    if (this.#screen.ended() || this.#suspended) return;
    this.#suspended = true;
    const failure = this.#screen.leave();
    if (failure) {
      this.#screen.failed(failure);
      return;
    }
    this.#screen.stopped();
    this.#keepAlive = keepAlive();
    process.once('SIGCONT', this.#onContinue);
    process.off('SIGTSTP', this.#onStop);
    try {
      process.kill(process.pid, 'SIGTSTP');
    } finally {
      if (!this.#screen.ended()) process.on('SIGTSTP', this.#onStop);
    }
  }

  #onContinue = () => {
    if (this.#screen.ended() || !this.#suspended) return;
    clearInterval(this.#keepAlive);
    if (!this.#screen.enter()) return;
    this.#suspended = false;
    this.#screen.resumed();
  };

  // For good: no stop is heard any more, and nothing keeps the process alive.
  close() {
    process.off('SIGTSTP', this.#onStop);
    process.off('SIGCONT', this.#onContinue);
    clearInterval(this.#keepAlive);
  }
}

module.exports = { JobControl };
