/*
 * Walks a JavaScript value depth first and appends a JSON-like text to one shared Sketch.
 * Walker::value writes simple values itself and hands objects to Walker::object, which tries the
 * sized binary kinds first and then array or properties; those two call value again one level
 * deeper. The loops stop once the Sketch is full, and nesting and cycles are cut short on the way.
 * A failed host call unwinds the whole walk and the partial text is dropped; otherwise the text is
 * trimmed at the very end.
 */
#include "binding/value_sketch.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace celldelta::binding {

namespace {

// Past this nesting an object or array is shown as {…} or […].
constexpr unsigned kMaxDepth = 4;

// Indexed by napi_typedarray_type, so the order must match that enum: napi_int8_array is 0 and
// napi_biguint64_array is 10.
constexpr std::array<std::string_view, 11> kTypedArrayKinds{
    "Int8Array",    "Uint8Array",    "Uint8ClampedArray", "Int16Array",
    "Uint16Array",  "Int32Array",    "Uint32Array",       "Float32Array",
    "Float64Array", "BigInt64Array", "BigUint64Array",
};

std::unexpected<BindingError> failed(napi_status status) {
  return std::unexpected(BindingError(status, ""));
}

// The text being built; once past the limit, nothing more is looked at.
class Sketch {
 public:
  // Strictly greater, so a walk stopped by this test holds at least 201 bytes and take() is bound
  // to mark it with "…". A text of exactly 200 bytes is complete and stays unmarked.
  bool full() const noexcept { return text_.size() > kSketchLimit; }
  // Does not check the limit, so one part may overshoot it: 200 control characters become 1202
  // bytes once escaped and quoted. take() trims the excess.
  void add(std::string_view part) { text_.append(part); }
  std::string take() && { return boundedText(std::move(text_), kSketchLimit); }

 private:
  std::string text_;
};

// A string's first bytes as UTF-8; the host copies no more than asked and
// does not split a character.
Result<std::string> leadingBytes(napi_env env, napi_value text, std::size_t most) {
  // One byte more than asked, because the host also writes a terminating NUL. That NUL is not
  // counted in copied, so the resize drops it.
  std::string bytes(most + 1, '\0');
  std::size_t copied = 0;
  const napi_status read =
      napi_get_value_string_utf8(env, text, bytes.data(), bytes.size(), &copied);
  if (read != napi_ok) return failed(read);
  bytes.resize(copied);
  return bytes;
}

void addQuoted(Sketch& out, std::string_view bytes) {
  std::string quoted("\"");
  for (const char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters.
    // As unsigned they reach the last branch unchanged, which keeps UTF-8 sequences whole.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted.push_back('\\');
      quoted.push_back(c);
    } else if (byte < 0x20) {
      constexpr std::string_view kHex = "0123456789abcdef";
      quoted.append("\\u00").push_back(kHex[byte >> 4]);
      quoted.push_back(kHex[byte & 0xF]);
    } else {
      quoted.push_back(c);
    }
  }
  out.add(quoted.append("\""));
}

// "(12)". Added part by part: g++ 12 warns wrongly about string concatenation.
void addLength(Sketch& out, std::size_t length) {
  out.add("(");
  out.add(std::to_string(length));
  out.add(")");
}

// What the host's String() gives for a number or bigint; runs no JavaScript.
Result<std::string> numberText(napi_env env, napi_value value) {
  // NaN and Infinity appear by name here, where JSON would give null.
  napi_value text = nullptr;
  const napi_status coerced = napi_coerce_to_string(env, value, &text);
  if (coerced != napi_ok) return failed(coerced);
  return leadingBytes(env, text, kSketchLimit);
}

class Walker {
 public:
  Walker(napi_env env, Sketch& out) : env_(env), out_(out) {}

  Result<void> value(napi_value value, unsigned depth);

 private:
  Result<void> object(napi_value object, unsigned depth);
  Result<void> sized(napi_value object, bool& done);
  Result<void> array(napi_value array, unsigned depth);
  Result<void> properties(napi_value object, unsigned depth);
  Result<bool> isAncestor(napi_value object);

  napi_env env_;
  Sketch& out_;
  // The objects still open between the root and the current one, not everything seen so far. An
  // object met twice side by side is therefore shown twice, and only one inside itself counts as
  // circular. The depth limit keeps this to four entries.
  std::vector<napi_value> ancestors_;
};

Result<void> Walker::value(napi_value value, unsigned depth) {
  napi_valuetype type = napi_undefined;
  if (const napi_status typed = napi_typeof(env_, value, &type); typed != napi_ok)
    return failed(typed);
  switch (type) {
    case napi_undefined:
      out_.add("undefined");
      return {};
    case napi_null:
      out_.add("null");
      return {};
    // The description is left out; coercing a symbol to a string would throw.
    case napi_symbol:
      out_.add("Symbol()");
      return {};
    case napi_function:
      out_.add("function");
      return {};
    case napi_external:
      out_.add("External");
      return {};
    case napi_boolean: {
      bool flag = false;
      if (const napi_status read = napi_get_value_bool(env_, value, &flag); read != napi_ok)
        return failed(read);
      out_.add(flag ? "true" : "false");
      return {};
    }
    case napi_number:
    case napi_bigint: {
      auto text = numberText(env_, value);
      if (!text) return passOn(text);
      out_.add(*text);
      // String(5n) is "5", so the suffix is what tells a bigint from a number.
      if (type == napi_bigint) out_.add("n");
      return {};
    }
    case napi_string: {
      auto bytes = leadingBytes(env_, value, kSketchLimit);
      if (!bytes) return passOn(bytes);
      addQuoted(out_, *bytes);
      return {};
    }
    case napi_object:
      return object(value, depth);
  }
  out_.add("Unknown");
  return {};
}

Result<bool> Walker::isAncestor(napi_value object) {
  for (const napi_value ancestor : ancestors_) {
    bool same = false;
    // Compared through the host, since two different handles can refer to the same object.
    if (const napi_status compared = napi_strict_equals(env_, ancestor, object, &same);
        compared != napi_ok) {
      return failed(compared);
    }
    if (same) return true;
  }
  return false;
}

Result<void> Walker::object(napi_value object, unsigned depth) {
  bool done = false;
  // Binary kinds must be handled first: they are napi_object as well and would otherwise have
  // their elements listed. This returns both a failure and a finished sketch.
  if (auto shown = sized(object, done); !shown || done) return shown;
  bool isArray = false;
  if (const napi_status checked = napi_is_array(env_, object, &isArray); checked != napi_ok) {
    return failed(checked);
  }
  auto cycle = isAncestor(object);
  if (!cycle) return passOn(cycle);
  if (*cycle) {
    out_.add("[Circular]");
    return {};
  }
  // Depths 0 to 3 are opened and depth 4 is abbreviated, so [[[[[1]]]]] comes out as [[[[[…]]]]].
  // The cycle test comes earlier, so a repeated ancestor at this depth still reads [Circular].
  if (depth >= kMaxDepth) {
    out_.add(isArray ? "[…]" : "{…}");
    return {};
  }
  ancestors_.push_back(object);
  auto shown = isArray ? array(object, depth) : properties(object, depth);
  // Runs on failure too, as the result is held in shown. Without the pop, a sibling holding the
  // same object would be called circular.
  ancestors_.pop_back();
  return shown;
}

// Typed arrays, buffers and views by kind and length: their elements could
// number in the millions.
Result<void> Walker::sized(napi_value object, bool& done) {
  // Set first so that each early return below counts as handled; only an object of none of these
  // kinds resets it.
  done = true;
  bool is = false;
  napi_status status = napi_is_typedarray(env_, object, &is);
  if (status != napi_ok) return failed(status);
  if (is) {
    napi_typedarray_type kind = napi_int8_array;
    std::size_t length = 0;
    // This length counts elements, while the other two kinds report bytes: over the same 16 bytes,
    // a Float64Array shows (2) and a DataView (16).
    status = napi_get_typedarray_info(env_, object, &kind, &length, nullptr, nullptr, nullptr);
    if (status != napi_ok) return failed(status);
    const auto index = static_cast<std::size_t>(kind);
    out_.add(index < kTypedArrayKinds.size() ? kTypedArrayKinds[index] : "TypedArray");
    addLength(out_, length);
    return {};
  }
  if (status = napi_is_arraybuffer(env_, object, &is); status != napi_ok) return failed(status);
  if (is) {
    std::size_t length = 0;
    status = napi_get_arraybuffer_info(env_, object, nullptr, &length);
    if (status != napi_ok) return failed(status);
    out_.add("ArrayBuffer");
    addLength(out_, length);
    return {};
  }
  if (status = napi_is_dataview(env_, object, &is); status != napi_ok) return failed(status);
  if (is) {
    std::size_t length = 0;
    status = napi_get_dataview_info(env_, object, &length, nullptr, nullptr, nullptr);
    if (status != napi_ok) return failed(status);
    out_.add("DataView");
    addLength(out_, length);
    return {};
  }
  done = false;
  return {};
}

Result<void> Walker::array(napi_value array, unsigned depth) {
  std::uint32_t length = 0;
  if (const napi_status measured = napi_get_array_length(env_, array, &length);
      measured != napi_ok) {
    return failed(measured);
  }
  out_.add("[");
  // Holes read as undefined, yet a huge sparse array ends quickly: each element after the first
  // adds ten bytes, so new Array(1000000) stops after 21 elements.
  for (std::uint32_t i = 0; i < length && !out_.full(); ++i) {
    if (i > 0) out_.add(",");
    napi_value element = nullptr;
    if (const napi_status read = napi_get_element(env_, array, i, &element); read != napi_ok) {
      return failed(read);
    }
    if (auto shown = value(element, depth + 1); !shown) return shown;
  }
  out_.add("]");
  return {};
}

// Own enumerable string keys, in the order Object.keys gives them.
Result<void> Walker::properties(napi_value object, unsigned depth) {
  napi_value keys = nullptr;
  // Index keys must arrive as strings, because leadingBytes fails on a number: {1:"a"} is shown as
  // {"1":"a"}.
  napi_status status = napi_get_all_property_names(
      env_, object, napi_key_own_only,
      static_cast<napi_key_filter>(napi_key_enumerable | napi_key_skip_symbols),
      napi_key_numbers_to_strings, &keys);
  if (status != napi_ok) return failed(status);
  std::uint32_t count = 0;
  if (status = napi_get_array_length(env_, keys, &count); status != napi_ok) return failed(status);
  out_.add("{");
  for (std::uint32_t i = 0; i < count && !out_.full(); ++i) {
    if (i > 0) out_.add(",");
    napi_value key = nullptr;
    if (status = napi_get_element(env_, keys, i, &key); status != napi_ok) return failed(status);
    auto name = leadingBytes(env_, key, kSketchLimit);
    if (!name) return passOn(name);
    addQuoted(out_, *name);
    out_.add(":");
    napi_value property = nullptr;
    // Read with the original key, not with name, which may have been shortened. A throwing getter
    // ends the walk here, before more host calls are made.
    if (status = napi_get_property(env_, object, key, &property); status != napi_ok)
      return failed(status);
    if (auto shown = value(property, depth + 1); !shown) return shown;
  }
  out_.add("}");
  return {};
}

// False for the continuation bytes of a UTF-8 sequence.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

// The limit leaves out the mark itself, which is three bytes in UTF-8, so a cut text can be up to
// limit + 3 bytes long.
std::string boundedText(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[cut] is the first byte to go, so it must start a character. For "a€" (four bytes) and
  // limit 3, cut moves from 3 back to 1, giving "a…".
  std::size_t cut = limit;
  while (cut > 0 && !startsCharacter(text[cut])) --cut;
  text.resize(cut);
  return text.append("…");
}

Result<std::string> sketchObject(napi_env env, napi_value object) {
  Sketch sketch;
  Walker walker(env, sketch);
  if (auto walked = walker.value(object, 0); !walked) return passOn(walked);
  return std::move(sketch).take();
}

}  // namespace celldelta::binding
