'use strict';
// The native module, first match wins:
//   1. the file named by the environment variable CELLDELTA_NATIVE (for tests
//      and development against a build of one's own);
//   2. prebuilds/<platform>-<arch>/celldelta.node, the binary that ships in
//      the package for this platform (linux-x64, linux-arm64);
//   3. build/Release/celldelta.node, made by `npm run build` in a clone, or
//      in an installed package by the command that the error names.
const fs = require('node:fs');
const path = require('node:path');

const TARGET = `${process.platform}-${process.arch}`;

function places(root) {
  return {
    prebuilt: path.join(root, 'prebuilds', TARGET, 'celldelta.node'),
    built: path.join(root, 'build', 'Release', 'celldelta.node'),
    howToBuild: `Build it from source with: node ${path.join(root, 'scripts', 'build.js')} (needs CMake 3.25 or later, g++ 12 or later, and npm to fetch the Node-API headers)`,
  };
}

const firstLine = (text) => text.split('\n')[0];

// The module named by CELLDELTA_NATIVE; an override that does not load is
// an error, never a reason to load something else.
function loadOverride(file, root) {
  if (!fs.existsSync(file)) {
    throw new Error(`celldelta: CELLDELTA_NATIVE names ${file}, which does not exist`);
  }
  try {
    return require(file);
  } catch (error) {
    throw new Error(`celldelta: cannot load the native module ${file}: ${firstLine(error.message)}. ${places(root).howToBuild}`, {
      cause: error,
    });
  }
}

// The prebuilt binary, else the build; a prebuilt binary that exists but
// cannot load here (a C library older than it needs, say) is passed over for
// a build from source beside it. Returns the module, or the error that says
// why there is none (for the caller to throw when nothing else loads).
function findNative(root) {
  const { prebuilt, built, howToBuild } = places(root);
  const found = [prebuilt, built].filter((file) => fs.existsSync(file));
  let firstError;
  for (const file of found) {
    try {
      return { module: require(file) };
    } catch (error) {
      firstError ??= error;
    }
  }
  const why = firstError
    ? `${found[0]} does not load here (${firstLine(firstError.message)})`
    : 'the package has no prebuilt binary for it, and none was built from source';
  return { error: new Error(`celldelta: no native module for ${TARGET}: ${why}. ${howToBuild}`, firstError && { cause: firstError }) };
}

module.exports = { loadOverride, findNative };
