'use strict';
// The xterm private modes and keyboard stack entries a terminal guard
// switches, byte for byte, and which of them each guard's modes name.
const ALT_SCREEN_ON = '\x1b[?1049h';
const ALT_SCREEN_OFF = '\x1b[?1049l';
const CURSOR_HIDDEN = '\x1b[?25l';
const CURSOR_SHOWN = '\x1b[?25h';
// On the main screen nothing gives the pen back: the program's last colours
// would go on into the shell's prompt.
const PEN_DEFAULT = '\x1b[0m';
// Press and release, motion with a button held, all motion, and both forms of
// extended coordinates; a lower level is the same without the modes above it.
const MOUSE_ON = {
  click: '\x1b[?1000h\x1b[?1015h\x1b[?1006h',
  drag: '\x1b[?1000h\x1b[?1002h\x1b[?1015h\x1b[?1006h',
  motion: '\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h',
};
// The same modes reset in the reverse order.
const MOUSE_OFF = {
  click: '\x1b[?1006l\x1b[?1015l\x1b[?1000l',
  drag: '\x1b[?1006l\x1b[?1015l\x1b[?1002l\x1b[?1000l',
  motion: '\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l',
};
const PASTE_ON = '\x1b[?2004h';
const PASTE_OFF = '\x1b[?2004l';
const FOCUS_ON = '\x1b[?1004h';
const FOCUS_OFF = '\x1b[?1004l';
const KEYBOARD_POP = '\x1b[<u';

const when = (wanted, bytes) => (wanted ? bytes : '');

// The terminal keeps one keyboard flag stack per screen: the flags are pushed
// after the switch to the screen the program draws on.
function screenEntry(modes) {
  return (
    when(modes.altScreen, ALT_SCREEN_ON) +
    CURSOR_HIDDEN +
    when(modes.kittyKeyboard !== 0, `\x1b[>${modes.kittyKeyboard}u`) +
    when(modes.mouse !== 'off', MOUSE_ON[modes.mouse]) +
    when(modes.focusEvents, FOCUS_ON) +
    when(modes.bracketedPaste, PASTE_ON)
  );
}

// The first part of every way back, before the terminal settings: the pen
// (main screen only), then the reporting modes in the reverse order of entry,
// the keyboard flags popped while their screen is still shown.
function reportingOff(modes) {
  return (
    when(!modes.altScreen, PEN_DEFAULT) +
    when(modes.bracketedPaste, PASTE_OFF) +
    when(modes.focusEvents, FOCUS_OFF) +
    when(modes.mouse !== 'off', MOUSE_OFF[modes.mouse]) +
    when(modes.kittyKeyboard !== 0, KEYBOARD_POP)
  );
}

// The last part, after the terminal settings are back.
const screenExit = (modes) => when(modes.altScreen, ALT_SCREEN_OFF) + CURSOR_SHOWN;

module.exports = { screenEntry, reportingOff, screenExit };
