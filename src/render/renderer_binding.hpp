/*
 * Declares the native callbacks behind one JavaScript class and gathers them in a constant table
 * that pairs each with its kind: constructor, method or getter. All but the constructor also get
 * the name JavaScript sees. The callbacks share the plain Node-API signature, so the receiver and
 * the arguments are reached through the callback info. A new member needs both a declaration and a
 * table entry.
 */
#pragma once
// The JavaScript class Renderer: one native Renderer record per object.
#include <node_api.h>

#include "binding/classes.hpp"

namespace celldelta::binding {

napi_value rendererConstructor(napi_env env, napi_callback_info info);
napi_value rendererClearTexts(napi_env env, napi_callback_info info);
napi_value rendererDispose(napi_env env, napi_callback_info info);
napi_value rendererGrapheme(napi_env env, napi_callback_info info);
// Entered as a getter, like layout, lostFrames and width: JavaScript reads it as a property,
// without parentheses, so it has no arguments to check.
napi_value rendererHeight(napi_env env, napi_callback_info info);
napi_value rendererHyperlink(napi_env env, napi_callback_info info);
napi_value rendererLayout(napi_env env, napi_callback_info info);
napi_value rendererLostFrames(napi_env env, napi_callback_info info);
napi_value rendererRender(napi_env env, napi_callback_info info);
napi_value rendererRenderDiff(napi_env env, napi_callback_info info);
napi_value rendererResize(napi_env env, napi_callback_info info);
napi_value rendererSetRowOffset(napi_env env, napi_callback_info info);
napi_value rendererWidth(napi_env env, napi_callback_info info);
napi_value rendererWriteRaw(napi_env env, napi_callback_info info);

// In the order the class defines them.
inline constexpr PropertyEntry kRendererProperties[] = {
    constructorEntry(rendererConstructor),
    methodEntry("clearTexts", rendererClearTexts),
    methodEntry("dispose", rendererDispose),
    methodEntry("grapheme", rendererGrapheme),
    getterEntry("height", rendererHeight),
    methodEntry("hyperlink", rendererHyperlink),
    getterEntry("layout", rendererLayout),
    getterEntry("lostFrames", rendererLostFrames),
    methodEntry("render", rendererRender),
    methodEntry("renderDiff", rendererRenderDiff),
    methodEntry("resize", rendererResize),
    methodEntry("setRowOffset", rendererSetRowOffset),
    getterEntry("width", rendererWidth),
    methodEntry("writeRaw", rendererWriteRaw),
};

}  // namespace celldelta::binding
