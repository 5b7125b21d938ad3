'use strict';
// On Windows every Renderer is made for a Windows console (the option
// windowsConsole: see docs/api.md) unless its options say otherwise, with
// either build. The class itself is kept (a Proxy only fills the option in
// when one is made), so instanceof, subclasses and its methods are the
// module's own; the options object is read by the module as before, with
// windowsConsole answered by it when it has one and true when it has none.

function withDefault(options) {
  if (options === undefined) return { windowsConsole: true };
  if (options === null || (typeof options !== 'object' && typeof options !== 'function')) return options;
  return Object.create(options, {
    windowsConsole: {
      enumerable: true,
      get() {
        const given = Reflect.get(options, 'windowsConsole');
        return given === undefined ? true : given;
      },
    },
  });
}

// The module's exports with the Renderer that defaults the option where the
// platform is win32; elsewhere the exports themselves.
function forPlatform(exports, platform = process.platform) {
  if (platform !== 'win32') return exports;
  const Renderer = new Proxy(exports.Renderer, {
    construct(target, args, newTarget) {
      // Too few arguments are refused by the module as they are.
      if (args.length < 2) return Reflect.construct(target, args, newTarget);
      return Reflect.construct(target, [args[0], args[1], withDefault(args[2]), ...args.slice(3)], newTarget);
    },
  });
  const adapted = {};
  for (const key of Reflect.ownKeys(exports)) {
    const property = Object.getOwnPropertyDescriptor(exports, key);
    Object.defineProperty(adapted, key, key === 'Renderer' ? { ...property, value: Renderer } : property);
  }
  return adapted;
}

module.exports = { forPlatform };
