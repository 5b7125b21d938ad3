/*
 * Turns a JavaScript value into display text, with the form chosen by its napi_typeof result.
 * Booleans and numbers are coerced to strings, objects go through JSON.stringify and functions are
 * shown by their name property. The resulting JavaScript strings are read by detail::toText, which
 * is handed depth + 1 so that nested descriptions keep counting. A failed step ends the work, and
 * its error is returned instead of text.
 */
#include "binding/value_description.hpp"

#include <string_view>

#include "binding/exception_state.hpp"
#include "binding/text_conversion.hpp"
#include "binding/throw_error.hpp"
#include "binding/value_type_name.hpp"

namespace celldelta::binding {

namespace {

// A function's name may be a function whose name is a function, possibly in a
// cycle; past this nesting a function is shown by its type name alone.
constexpr unsigned kMaxNesting = 4;

std::unexpected<BindingError> failed(napi_status status, std::string_view message) {
  return std::unexpected(BindingError(status, message));
}

// "Boolean true ", "Number 42 ".
Result<std::string> describePrimitive(napi_env env, napi_value value, std::string_view typeName,
                                      unsigned depth) {
  napi_value text = nullptr;
  const napi_status coerced = napi_coerce_to_string(env, value, &text);
  if (coerced != napi_ok) return failed(coerced, "");
  auto bytes = detail::toText(env, text, depth + 1);
  if (!bytes) return passOn(bytes);
  return std::string(typeName).append(" ").append(*bytes).append(" ");
}

// Looked up afresh on each call, so a script that has replaced JSON.stringify gets its own version
// run.
Result<napi_value> stringifyFunction(napi_env env) {
  napi_value global = nullptr;
  napi_status status = napi_get_global(env, &global);
  if (status != napi_ok) return failed(status, "Get global object from Env failed");
  napi_value json = nullptr;
  status = napi_get_named_property(env, global, "JSON", &json);
  if (status != napi_ok) return failed(status, "get_named_property_unchecked error");
  napi_value stringify = nullptr;
  status = napi_get_named_property(env, json, "stringify", &stringify);
  if (status != napi_ok) return failed(status, "get_named_property_unchecked error");
  return stringify;
}

// "Object " and the JSON text of the value.
Result<std::string> describeObject(napi_env env, napi_value value, unsigned depth) {
  auto stringify = stringifyFunction(env);
  if (!stringify) return passOn(stringify);
  napi_value receiver = nullptr;
  napi_status status = napi_get_undefined(env, &receiver);
  if (status != napi_ok) return failed(status, "Get undefined value failed");
  napi_value json = nullptr;
  status = napi_call_function(env, receiver, *stringify, 1, &value, &json);
  // A throwing toJSON or getter, or a cyclic object, ends up here. This test must precede the
  // plain status check, which would report only a general call failure and lose the thrown value.
  if (failedByThrowing(env, status)) {
    return std::unexpected(errorFromThrownValue(env, takePendingException(env)));
  }
  if (status != napi_ok) return failed(status, "Call Function failed");
  // JSON.stringify gives undefined rather than a string when, for example, toJSON returns
  // undefined, so json need not be text here.
  auto text = detail::toText(env, json, depth + 1);
  if (!text) return passOn(text);
  return std::string("Object ").append(*text);
}

// "function foo(..) ", or "function anonymous(..) " for an empty name.
Result<std::string> describeFunction(napi_env env, napi_value value, unsigned depth) {
  // Tested before the name is read, so no getter runs at the limit. Depths 0 to 3 read the name;
  // depth 4 yields plain "Function".
  if (depth >= kMaxNesting) return std::string(valueTypeName(napi_function));
  napi_value nameValue = nullptr;
  const napi_status status = napi_get_named_property(env, value, "name", &nameValue);
  // Unlike in describeObject, an exception thrown by a name getter is not taken here and stays
  // pending.
  if (status != napi_ok) return failed(status, "Get function name failed");
  auto name = detail::toText(env, nameValue, depth + 1);
  if (!name) return passOn(name);
  if (name->empty()) name->assign("anonymous");
  return std::string("function ").append(*name).append("(..) ");
}

}  // namespace

Result<std::string> describeValue(napi_env env, napi_value value) {
  return detail::describeValue(env, value, 0);
}

Result<std::string> detail::describeValue(napi_env env, napi_value value, unsigned depth) {
  napi_valuetype type = napi_undefined;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) return failed(status, "");
  switch (type) {
    case napi_boolean:
    case napi_number:
      return describePrimitive(env, value, valueTypeName(type), depth);
    case napi_object:
      return describeObject(env, value, depth);
    case napi_function:
      return describeFunction(env, value, depth);
    // Strings land here too, so their content is not shown. Symbols must not reach
    // describePrimitive, because coercing one to a string throws.
    default:
      return std::string(valueTypeName(type));
  }
}

}  // namespace celldelta::binding
