'use strict';
// Package entry: loads the native module and hands out exactly what it
// exports, in its own order.
//
// Where the module comes from, first match wins:
//   1. the file named by the environment variable CELLDELTA_NATIVE (for tests
//      and development against a build of one's own);
//   2. prebuilds/linux-x64/celldelta.node, when a prebuilt binary ships with
//      the package;
//   3. build/Release/celldelta.node, made by `npm run build` (or on
//      `npm install`).
const fs = require('node:fs');
const path = require('node:path');

const BUILT = path.join(__dirname, 'build', 'Release', 'celldelta.node');
const PREBUILT = path.join(__dirname, 'prebuilds', `${process.platform}-${process.arch}`, 'celldelta.node');

function chooseModuleFile() {
  const override = process.env.CELLDELTA_NATIVE;
  if (override) {
    if (!fs.existsSync(override)) {
      throw new Error(`celldelta: CELLDELTA_NATIVE names ${override}, which does not exist`);
    }
    return override;
  }
  if (fs.existsSync(PREBUILT)) return PREBUILT;
  if (fs.existsSync(BUILT)) return BUILT;
  throw new Error(
    `celldelta: the native module has not been built (no ${BUILT}). ` +
      `Build it with \`npm run build\` in ${__dirname} (\`npm install\` also builds it); ` +
      'this needs CMake 3.25 or later and g++ 12 or later.',
  );
}

function load(file) {
  try {
    return require(file);
  } catch (error) {
    throw new Error(
      `celldelta: cannot load the native module ${file}: ${error.message}. ` +
        'Rebuild it with `npm run build`.',
      { cause: error },
    );
  }
}

module.exports = load(chooseModuleFile());
