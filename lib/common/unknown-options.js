'use strict';
// The one check of option names that every JavaScript layer makes: a
// misspelt option would otherwise be ignored without a word. The message
// and code are those of the native classes' own check.
function refuseUnknownOptions(owner, options, names) {
  for (const name of Object.keys(options)) {
    if (!names.includes(name)) {
      const error = new TypeError(`${owner} has no option ${JSON.stringify(name)}`);
      error.code = 'InvalidArg';
      throw error;
    }
  }
}

module.exports = { refuseUnknownOptions };
