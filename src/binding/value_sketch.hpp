#pragma once
// A short text showing what an object holds, for the message that refuses it
// as an argument: JSON for plain data ({"a":1}, ["x",2]), typed arrays and
// buffers by kind and length, and never more than a fixed number of bytes
// however large or deep the object is. The object's own toJSON and toString
// are never called (they could do anything); its enumerable own properties
// are read, so getters and proxies still run, and what they throw is left
// pending for the caller.
#include <node_api.h>

#include <cstddef>
#include <string>

#include "binding/errors.hpp"

namespace celldelta::binding {

// Bytes of sketch at most, before the closing "…" of a cut one.
inline constexpr std::size_t kSketchLimit = 200;

// Fails only when a host call fails; when JavaScript threw, its exception is
// still pending.
Result<std::string> sketchObject(napi_env env, napi_value object);

// Cuts text to at most `limit` bytes on a UTF-8 character boundary, ending
// it in "…" when anything was cut.
std::string boundedText(std::string text, std::size_t limit);

}  // namespace celldelta::binding
