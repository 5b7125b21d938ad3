'use strict';
// What a screen turned on in the terminal beyond the guard's modes: the
// kitty keyboard flags, a title, a progress bar, in-band resize reports and
// colour scheme reports. Kept here, so that every way out takes them off
// and a resume turns them on again. While the screen is suspended the
// terminal is the shell's: changes are kept, and written on resuming.
const features = require('./terminal-features.js');
const { DEFAULT_SHAPE } = require('./cursor.js');

const POP_KEYBOARD_FLAGS = '\x1b[<u';
const pushKeyboardFlags = (flags) => `\x1b[>${flags}u`;

class TerminalModes {
  #write;
  #suspended;
  #onInBandResize;
  #keyboardFlags = 0;
  #inBandResize = false;
  #colorSchemeUpdates = false;
  #title = null;
  #progress = null; // the sequence that shows it now

  // `write(text)` reaches the terminal; `suspended()` tells whether the
  // shell has it; `onInBandResize()` is told when reports replace SIGWINCH.
  constructor({ write, suspended, onInBandResize }) {
    this.#write = write;
    this.#suspended = suspended;
    this.#onInBandResize = onInBandResize;
  }

  get title() {
    return this.#title;
  }

  #send(sequence) {
    if (!this.#suspended()) this.#write(sequence);
  }

  // The terminal's title from before is pushed with the first title and
  // popped on every way out; null pops it now.
  setTitle(value) {
    if (value === null) {
      if (this.#title !== null) this.#send(features.POP_TITLE);
      this.#title = null;
      return;
    }
    const text = features.checkText('title', value, features.MAX_TEXT_BYTES, true);
    this.#send((this.#title === null ? features.PUSH_TITLE : '') + features.titleSequence(text));
    this.#title = text;
  }

  progress(state, percent) {
    const sequence = features.progressSequence(state, percent);
    if (!features.takesProgress(process.env)) return false;
    this.#send(sequence);
    this.#progress = state === 'none' ? null : sequence;
    return true;
  }

  // Nothing to keep: a notification missed while suspended is not sent later.
  notify(text) {
    const sequence = features.notificationSequence(process.env, features.checkText('notify text', text, features.MAX_TEXT_BYTES, true));
    if (sequence === null || this.#suspended()) return false;
    this.#write(sequence);
    return true;
  }

  copy(text) {
    this.#send(features.copySequence(process.env, features.checkText('copied text', text, features.MAX_COPY_BYTES, false)));
  }

  enableInBandResize() {
    if (this.#inBandResize) return;
    this.#inBandResize = true;
    this.#onInBandResize();
    this.#send(features.IN_BAND_RESIZE_ON);
  }

  enableColorSchemeUpdates() {
    if (this.#colorSchemeUpdates) return;
    this.#colorSchemeUpdates = true;
    this.#send(features.COLOR_SCHEME_ON);
  }

  // A second call changes the flags of the entry already pushed.
  enableKittyKeyboard(flags) {
    this.#write(this.#keyboardFlags === 0 ? pushKeyboardFlags(flags) : `\x1b[=${flags};1u`);
    this.#keyboardFlags = flags;
  }

  // A report of a mode turned on: { size } or { colorScheme }; null for
  // any other sequence.
  report(sequence) {
    if (this.#inBandResize) {
      const size = features.inBandSize(sequence);
      if (size !== null) return { size };
    }
    if (this.#colorSchemeUpdates) {
      const scheme = features.colorScheme(sequence);
      if (scheme !== null) return { colorScheme: scheme };
    }
    return null;
  }

  // Everything off again. The keyboard flags belong to the alternate
  // screen, so they come off before the guard switches back; `shapeSet`
  // tells whether the cursor's shape is to be put back too.
  undo(shapeSet) {
    return (this.#keyboardFlags !== 0 ? POP_KEYBOARD_FLAGS : '') + (shapeSet ? DEFAULT_SHAPE : '') +
      (this.#inBandResize ? features.IN_BAND_RESIZE_OFF : '') +
      (this.#colorSchemeUpdates ? features.COLOR_SCHEME_OFF : '') +
      (this.#progress !== null ? features.CLEAR_PROGRESS : '') +
      (this.#title !== null ? features.POP_TITLE : '');
  }

  // Everything on again, after a suspend.
  redo() {
    return (this.#keyboardFlags !== 0 ? pushKeyboardFlags(this.#keyboardFlags) : '') +
      (this.#inBandResize ? features.IN_BAND_RESIZE_ON : '') +
      (this.#colorSchemeUpdates ? features.COLOR_SCHEME_ON : '') +
      (this.#progress ?? '') +
      (this.#title !== null ? features.PUSH_TITLE + features.titleSequence(this.#title) : '');
  }
}

module.exports = { TerminalModes };
