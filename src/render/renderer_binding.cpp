#include "render/renderer_binding.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "binding/callback.hpp"
#include "binding/classes.hpp"
#include "binding/conversions.hpp"
#include "binding/host_memory.hpp"
#include "binding/results.hpp"
#include "output/output_stream.hpp"
#include "render/allocation.hpp"
#include "render/frame_encoder.hpp"
#include "render/renderer.hpp"
#include "render/renderer_options_binding.hpp"
#include "render/text_checks.hpp"
#include "render/utf16.hpp"

namespace celldelta::binding {

namespace {

constexpr const char* kClassName = "Renderer";
// Put on the object together with its record in construct. A type tag tells objects of one native
// class from those of another, so the value must not be shared with another class.
constexpr napi_type_tag kRendererTag{0x5f3a9c1e7d2b4a60, 0xb81e4c27a9d05f13};

BindingError allocationFailed(FrameAllocationError failure) {
  return BindingError(BindingStatus::GenericFailure,
                      "Failed to allocate frame storage for " + std::to_string(failure.width) +
                          " x " + std::to_string(failure.height) + " cells");
}

// EncodeError has two alternatives, so once the get_if misses, the std::get below cannot throw. A
// third alternative would need a branch of its own before it.
BindingError encodeFailed(const EncodeError& failure) {
  if (const auto* tooShort = std::get_if<CellArrayTooShort>(&failure)) {
    return BindingError(BindingStatus::InvalidArg,
                        "Expected at least " + std::to_string(tooShort->needed) +
                            " cell array elements, got " + std::to_string(tooShort->actual));
  }
  const auto& noMemory = std::get<UpdateAllocationError>(failure);
  return BindingError(BindingStatus::GenericFailure,
                      "Failed to allocate the update for " + std::to_string(noMemory.width) +
                          " x " + std::to_string(noMemory.height) + " cells");
}

constexpr std::string_view kDisposed =
    "This Renderer was disposed: its frame storage is gone, so make a new Renderer";

// What each JavaScript Renderer owns.
struct RendererObject {
  Renderer renderer;
  // What the host has been told this record holds; it has to be released before the record goes.
  ExternalMemory memory;
  // Frames whose update did not all reach standard output; saturates.
  std::uint32_t lostFrames = 0;
  // Set by dispose(), which gives the storage back before the collector does.
  bool disposed = false;

  // After every call that may change what the record holds.
  void reportMemory(napi_env env) noexcept { memory.report(env, renderer.retainedBytes()); }
};

// Takes ownership back from the JavaScript object. The release comes first because memory is a
// member of the record, which the unique_ptr deletes on return.
void finalizeRenderer(napi_env env, void* data, void* /*hint*/) noexcept {
  const std::unique_ptr<RendererObject> object(static_cast<RendererObject*>(data));
  object->memory.release(env);
}

// Finds the receiver's record and refuses it once disposed. disposeRecord calls unwrapLive itself
// instead, because a second dispose has to succeed.
Result<RendererObject*> record(napi_env env, napi_value self) {
  auto object = unwrapLive<RendererObject>(env, self, kClassName);
  if (object && (*object)->disposed) {
    return std::unexpected(BindingError(BindingStatus::GenericFailure, kDisposed));
  }
  return object;
}

// The two unsigned 16-bit arguments of the constructor and resize.
struct GridSize {
  std::uint16_t width;
  std::uint16_t height;
};

// The width is converted first, so when both sides are bad the error is the one for the width.
Result<GridSize> toGridSize(napi_env env, napi_value width, napi_value height) {
  auto w = toU16(env, width);
  if (!w) return passOn(w);
  auto h = toU16(env, height);
  if (!h) return passOn(h);
  return GridSize{*w, *h};
}

// A fresh frame for `self`, in memory that goes with the object when it is
// collected (where the host keeps such memory for it), else on the C++ heap.
struct FreshFrame {
  CellGrid grid;
  // The frame storage `self` kept before; freed once the record no longer
  // uses it.
  napi_value previous = nullptr;
};

Result<FreshFrame> freshFrame(napi_env env, napi_value self, std::uint16_t width,
                              std::uint16_t height, Layout layout) {
  const auto words = frameWords(width, height, wordsPerCell(layout));
  if (!words) return std::unexpected(allocationFailed(words.error()));
  auto host = hostWordsFor(env, self, *words);
  if (!host) return std::unexpected(allocationFailed(FrameAllocationError{width, height}));
  if (*host) return FreshFrame{CellGrid::freshIn((*host)->words), (*host)->previous};
  auto own = CellGrid::fresh(width, height, wordsPerCell(layout));
  if (!own) return std::unexpected(allocationFailed(own.error()));
  return FreshFrame{std::move(*own)};
}

Result<napi_value> construct(napi_env env, napi_callback_info info) {
  auto call = fetchCall<3>(env, info);
  if (!call) return passOn(call);
  if (auto constructing = requireConstructCall(env, info, kClassName); !constructing) {
    return passOn(constructing);
  }
  auto size = toGridSize(env, call->args[0], call->args[1]);
  if (!size) return passOn(size);
  auto options = toRendererOptions(env, call->args[2]);
  if (!options) return passOn(options);
  auto frame = freshFrame(env, call->self, size->width, size->height, options->layout);
  if (!frame) return passOn(frame);
  auto object = std::make_unique<RendererObject>(
      Renderer::adopt(std::move(frame->grid), size->width, size->height, *options), ExternalMemory());
  RendererObject& attached = *object;
  auto wrapped = wrapLiveRecord<RendererObject, finalizeRenderer>(env, call->self, std::move(object),
                                                                  kRendererTag);
  if (!wrapped) return passOn(wrapped);
  attached.reportMemory(env);
  return call->self;
}

// One body for both width and height: the getter is a template argument, and its type demands a
// const noexcept member that returns 16 bits.
template <std::uint16_t (Renderer::*Field)() const noexcept>
Result<napi_value> readDimension(napi_env env, napi_callback_info info) {
  auto call = fetchCall<0>(env, info);
  if (!call) return passOn(call);
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  return u16Result(env, ((*renderer)->renderer.*Field)());
}

Result<napi_value> readLayout(napi_env env, napi_callback_info info) {
  auto call = fetchCall<0>(env, info);
  if (!call) return passOn(call);
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  return latin1StringResult(env, layoutName((*renderer)->renderer.options().layout));
}

// How messages name each kind of text a renderer takes in.
struct TextKind {
  std::string_view what;
  std::string_view table;
  // Used for the wording of the tooLong message; the limit itself is applied by the checks inside
  // Renderer.
  std::size_t maxBytes;
};

constexpr TextKind kUri{"Hyperlink URI", "hyperlink", kMaxUriBytes};
constexpr TextKind kCluster{"Grapheme cluster", "grapheme cluster", kMaxClusterBytes};

// Why a URI or cluster was refused, as the RangeError's message.
std::string refusalMessage(const TextRefusal& refusal, const TextKind& kind) {
  using Reason = TextRefusal::Reason;
  const std::string detail = std::to_string(refusal.detail);
  std::string message(kind.what);
  switch (refusal.reason) {
    case Reason::empty:
      return message.append(" must not be empty");
    case Reason::tooLong:
      return message.append(" is ").append(detail).append(" bytes long, more than ")
          .append(std::to_string(kind.maxBytes));
    case Reason::notPrintableAscii:
      return message.append(" holds a byte outside printable ASCII (0x21-0x7E) at byte ").append(detail)
          .append("; percent-encode it");
    case Reason::notUtf8:
      return message.append(" is not valid UTF-8 at byte ").append(detail);
    case Reason::control: {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(refusal.detail));
      return message.append(" holds the control character ").append(code);
    }
    case Reason::singleCodePoint:
      return message.append(" must hold at least 2 code points; a single one goes in the cell itself");
    case Reason::severalGraphemes:
      return message.append(" must be one extended grapheme cluster, but a second one starts at byte ")
          .append(detail);
    case Reason::tableFull:
      return std::string("The ").append(kind.table).append(" table is full (")
          .append(std::to_string(TextTable::kMaxEntries)).append(" in use); clearTexts() empties it");
  }
  return message;
}

template <auto Take>
Result<napi_value> takeText(napi_env env, napi_callback_info info, const TextKind& kind) {
  auto call = fetchCall<1>(env, info);
  if (!call) return passOn(call);
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, call->args[0], &type) == napi_ok && type != napi_string) {
    return std::unexpected(BindingError(
        BindingStatus::StringExpected,
        std::string(kind.what).append(" must be a string, got ").append(valueTypeName(type))));
  }
  auto text = toText(env, call->args[0]);
  if (!text) return passOn(text);
  RendererObject& object = **renderer;
  auto taken = (object.renderer.*Take)(*text);
  object.reportMemory(env);
  if (!taken) {
    return std::unexpected(
        BindingError::rangeError(BindingStatus::InvalidArg, refusalMessage(taken.error(), kind)));
  }
  return numberResult(env, *taken, kU32Target);
}

// Ids and cluster words handed out earlier may stand for other texts afterwards, so a caller has
// to take its texts in again before drawing cells that use them.
Result<napi_value> forgetTexts(napi_env env, napi_callback_info info) {
  auto call = fetchCall<0>(env, info);
  if (!call) return passOn(call);
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  (*renderer)->renderer.clearTexts();
  (*renderer)->reportMemory(env);
  return undefinedResult(env);
}

// A thread makes one update at a time, and no update outlives the call that
// made it: the storage updates are made in is the thread's, lent to the
// renderer that draws for the length of the call. A renderer that is dropped
// then holds none of it while it waits for its finalizer, and renderers
// taking turns share one buffer's pages.
class LentScratch {
 public:
  explicit LentScratch(Renderer& renderer) noexcept : renderer_(renderer) { swap(); }
  ~LentScratch() { swap(); }
  LentScratch(const LentScratch&) = delete;
  LentScratch& operator=(const LentScratch&) = delete;

 private:
  struct Buffers {
    std::string update;
    std::u16string utf16;
  };

  void swap() noexcept {
#if defined(__wasm__) && !defined(_REENTRANT)
    // One thread, and no runtime to run a thread's destructors.
    static Buffers buffers;
#else
    thread_local Buffers buffers;
#endif
    renderer_.updateBuffer().swap(buffers.update);
    renderer_.utf16Buffer().swap(buffers.utf16);
  }

  Renderer& renderer_;
};

// What render and renderDiff work on: the receiver's record and the cells.
struct FrameCall {
  // Neither member is owned: the record belongs to the JavaScript object and the span only views
  // the cells, so a FrameCall must not outlive the callback.
  RendererObject* object;
  std::span<const std::uint32_t> cells;
};

// Reading a property can run a getter, so it can fail even on an ordinary object; the host's
// status goes into the error.
Result<napi_value> namedProperty(napi_env env, napi_value object, const char* name) {
  napi_value value = nullptr;
  const napi_status read = napi_get_named_property(env, object, name, &value);
  if (read != napi_ok) {
    return std::unexpected(BindingError(read, std::string("Failed to read `") + name + "`"));
  }
  return value;
}

// A side as the message shows it: the number as String() has it, else the
// type of what was there instead.
std::string sideText(napi_env env, napi_value side) {
  // Stays undefined if napi_typeof fails, so there is still a type to name.
  napi_valuetype type = napi_undefined;
  napi_value text = nullptr;
  // Only numbers are converted. Converting an object could run its own toString, and converting a
  // symbol throws, which would put another error in place of the size message.
  if (napi_typeof(env, side, &type) == napi_ok && type == napi_number &&
      napi_coerce_to_string(env, side, &text) == napi_ok) {
    if (auto digits = toText(env, text)) return *digits;
  }
  return std::string(valueTypeName(type));
}

// Compares as doubles, with no narrowing first: for a wanted 80, both 80.5 and 65616 (65536 + 80)
// are unequal, though a cast to 16 bits would turn the latter into 80. NaN equals nothing, and a
// value that is not a number is refused by its type.
bool sideIs(napi_env env, napi_value side, std::uint16_t wanted) {
  napi_valuetype type = napi_undefined;
  double value = 0;
  return napi_typeof(env, side, &type) == napi_ok && type == napi_number &&
         napi_get_value_double(env, side, &value) == napi_ok && value == wanted;
}

// A buffer that says its layout (a CellBuffer does) must have the
// renderer's: cells of the other layout would be read two cells for one.
Result<void> sameLayout(napi_env env, napi_value buffer, const Renderer& renderer) {
  bool hasLayout = false;
  if (napi_has_named_property(env, buffer, "layout", &hasLayout) != napi_ok || !hasLayout) return {};
  auto layout = namedProperty(env, buffer, "layout");
  if (!layout) return passOn(layout);
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, *layout, &type) != napi_ok || type != napi_string) return {};
  auto name = toText(env, *layout);
  if (!name) return passOn(name);
  const std::string_view expected = layoutName(renderer.options().layout);
  if (*name != "basic" && *name != "rgb") return {};
  if (*name == expected) return {};
  return std::unexpected(BindingError::typeError(
      BindingStatus::InvalidArg, "The cell buffer has the " + *name + " layout but the Renderer has the " +
                                     std::string(expected) + " layout"));
}

// The cells to draw: the argument itself, or the `cells` of an object that
// has them (a CellBuffer) once its width and height are the renderer's.
// Cells of another size would be drawn with the rows cut in the wrong places.
Result<napi_value> cellsArgument(napi_env env, napi_value argument, const Renderer& renderer) {
  bool typed = false;
  napi_valuetype type = napi_undefined;
  bool hasCells = false;
  if (napi_is_typedarray(env, argument, &typed) != napi_ok || typed ||
      napi_typeof(env, argument, &type) != napi_ok || type != napi_object ||
      napi_has_named_property(env, argument, "cells", &hasCells) != napi_ok || !hasCells) {
    return argument;
  }
  auto width = namedProperty(env, argument, "width");
  if (!width) return passOn(width);
  auto height = namedProperty(env, argument, "height");
  if (!height) return passOn(height);
  if (!sideIs(env, *width, renderer.width()) || !sideIs(env, *height, renderer.height())) {
    return std::unexpected(BindingError::rangeError(
        BindingStatus::InvalidArg,
        "The cell buffer is " + sideText(env, *width) + " x " + sideText(env, *height) +
            " cells but the Renderer is " + std::to_string(renderer.width()) + " x " +
            std::to_string(renderer.height())));
  }
  if (auto layout = sameLayout(env, argument, renderer); !layout) return passOn(layout);
  return namedProperty(env, argument, "cells");
}

// Cells of exactly a basic frame's length given to an rgb renderer are
// the basic layout's: they would be refused as too short, as if cut off.
// The other way round cannot be told, a longer array being allowed.
Result<void> notBasicCells(std::span<const std::uint32_t> cells, const Renderer& renderer) {
  if (renderer.options().layout != Layout::rgb) return {};
  const std::uint64_t cellCount = std::uint64_t{renderer.width()} * renderer.height();
  if (cellCount == 0 || cells.size() != cellCount * wordsPerCell(Layout::basic)) return {};
  return std::unexpected(BindingError::typeError(
      BindingStatus::InvalidArg,
      "The cells are " + std::to_string(cells.size()) +
          " elements, a frame of the basic layout, but the Renderer has the rgb layout (" +
          std::to_string(cellCount * wordsPerCell(Layout::rgb)) + " elements)"));
}

Result<FrameCall> frameCall(napi_env env, napi_callback_info info) {
  auto call = fetchCall<1>(env, info);
  if (!call) return passOn(call);
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  auto argument = cellsArgument(env, call->args[0], (*renderer)->renderer);
  if (!argument) return passOn(argument);
  auto cells = toCellArray(env, *argument);
  if (!cells) return passOn(cells);
  if (auto layout = notBasicCells(*cells, (*renderer)->renderer); !layout) return passOn(layout);
  return FrameCall{*renderer, *cells};
}

Result<napi_value> renderToStdout(napi_env env, napi_callback_info info) {
  auto frame = frameCall(env, info);
  if (!frame) return passOn(frame);
  RendererObject& object = *frame->object;
  auto drawn = [&] {
    const LentScratch scratch(object.renderer);
    return celldelta::render(object.renderer, frame->cells);
  }();
  object.reportMemory(env);
  if (!drawn) return std::unexpected(encodeFailed(drawn.error()));
  if (*drawn == Delivery::lost && object.lostFrames != UINT32_MAX) ++object.lostFrames;
  return undefinedResult(env);
}

// The host would decode UTF-8 a byte at a time, which would dominate the
// cost of a large update; the encoder has said whether the update is ASCII,
// which goes in as it is, and anything else goes in as UTF-16. The host
// refuses a string beyond its length limit (2^29 - 24 characters) or when
// out of memory, and making the UTF-16 form may run out too.
Result<napi_value> updateString(napi_env env, const Update& update, std::u16string& scratch) {
  auto made = allocation::catchingOutOfMemory(
      [&]() -> Result<napi_value> {
        if (update.characters == UpdateCharacters::ascii) return latin1StringResult(env, update.bytes);
        if (!allocation::roomToGrow(scratch.capacity(), update.bytes.size(), sizeof(char16_t))) {
          return std::unexpected(BindingError(BindingStatus::GenericFailure, ""));
        }
        return utf16StringResult(env, widenUtf8(update.bytes, scratch));
      },
      []() -> Result<napi_value> { return std::unexpected(BindingError(BindingStatus::GenericFailure, "")); });
  if (made) return made;
  return std::unexpected(BindingError(
      BindingStatus::GenericFailure,
      "Failed to make the update string of " + std::to_string(update.bytes.size()) + " bytes"));
}

Result<napi_value> renderToString(napi_env env, napi_callback_info info) {
  auto frame = frameCall(env, info);
  if (!frame) return passOn(frame);
  RendererObject& object = *frame->object;
  auto text = [&]() -> Result<napi_value> {
    const LentScratch scratch(object.renderer);
    auto update = celldelta::encodeUpdate(object.renderer, frame->cells);
    if (!update) return std::unexpected(encodeFailed(update.error()));
    auto made = updateString(env, *update, object.renderer.utf16Buffer());
    // The stored frame would hold cells that reach no terminal.
    if (!made) object.renderer.forgetScreen();
    return made;
  }();
  object.reportMemory(env);
  return text;
}

Result<napi_value> resizeGrid(napi_env env, napi_callback_info info) {
  auto call = fetchCall<2>(env, info);
  if (!call) return passOn(call);
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  auto size = toGridSize(env, call->args[0], call->args[1]);
  if (!size) return passOn(size);
  Renderer& grid = (*renderer)->renderer;
  auto frame = freshFrame(env, call->self, size->width, size->height, grid.options().layout);
  if (!frame) return passOn(frame);
  grid.resizeTo(std::move(frame->grid), size->width, size->height);
  if (frame->previous != nullptr) freeHostBuffer(env, frame->previous);
  (*renderer)->reportMemory(env);
  return undefinedResult(env);
}

Result<napi_value> moveRows(napi_env env, napi_callback_info info) {
  auto call = fetchCall<1>(env, info);
  if (!call) return passOn(call);
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  // Setting the offset allocates nothing, hence no memory report. It does not redraw either:
  // unchanged cells are not drawn at the new rows, so a caller who wants them there resizes to
  // force a full frame.
  auto offset = toU16(env, call->args[0]);
  if (!offset) return passOn(offset);
  (*renderer)->renderer.setRowOffset(*offset);
  return undefinedResult(env);
}

// The text goes out as it is; the stored frame does not learn what it draws.
Result<napi_value> writeText(napi_env env, napi_callback_info info) {
  auto call = fetchCall<1>(env, info);
  if (!call) return passOn(call);
  // The lookup is for its refusal of a disposed Renderer; the record is not otherwise used. After
  // text that disturbs the grid, the next frame still sends only its differences from the stored
  // one, unless a resize comes first.
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  auto text = toText(env, call->args[0]);
  if (!text) return passOn(text);
  if (!text->empty()) celldelta::writeStdout(*text);
  return undefinedResult(env);
}

// Idempotent, as a disposer must be; the object stays, refusing every use.
Result<napi_value> disposeRecord(napi_env env, napi_callback_info info) {
  auto call = fetchCall<0>(env, info);
  if (!call) return passOn(call);
  auto found = unwrapLive<RendererObject>(env, call->self, kClassName);
  if (!found) return passOn(found);
  RendererObject& object = **found;
  if (!object.disposed) {
    object.disposed = true;
    // A grid of no cells asks for no memory; should the host fail to let go
    // of the old one, the collector frees it with the object.
    if (auto frame = freshFrame(env, call->self, 0, 0, object.renderer.options().layout)) {
      object.renderer.resizeTo(std::move(frame->grid), 0, 0);
      if (frame->previous != nullptr) freeHostBuffer(env, frame->previous);
    } else {
      (void)object.renderer.resize(0, 0);
    }
    // The text tables go too: a disposed renderer holds nothing but itself.
    object.renderer.clearTexts();
    object.reportMemory(env);
  }
  return undefinedResult(env);
}

// Counts since construction, as neither a resize nor clearTexts resets it. It has to be read
// before dispose, after which the lookup refuses.
Result<napi_value> readLostFrames(napi_env env, napi_callback_info info) {
  auto call = fetchCall<0>(env, info);
  if (!call) return passOn(call);
  auto renderer = record(env, call->self);
  if (!renderer) return passOn(renderer);
  return numberResult(env, (*renderer)->lostFrames, kU32Target);
}

}  // namespace

napi_value rendererConstructor(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return construct(env, info); });
}

napi_value rendererClearTexts(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return forgetTexts(env, info); });
}

napi_value rendererGrapheme(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] {
    return takeText<&Renderer::grapheme>(env, info, kCluster);
  });
}

napi_value rendererHyperlink(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] {
    return takeText<&Renderer::hyperlink>(env, info, kUri);
  });
}

napi_value rendererLayout(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return readLayout(env, info); });
}

napi_value rendererDispose(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return disposeRecord(env, info); });
}

napi_value rendererLostFrames(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return readLostFrames(env, info); });
}

napi_value rendererHeight(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return readDimension<&Renderer::height>(env, info); });
}

napi_value rendererRender(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return renderToStdout(env, info); });
}

// The caller must write the returned string to the terminal, in order and whole. The stored frame
// already counts it as shown, so if one is dropped, its cells stay out of later updates until they
// change again or a full redraw is forced.
napi_value rendererRenderDiff(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return renderToString(env, info); });
}

napi_value rendererResize(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return resizeGrid(env, info); });
}

napi_value rendererSetRowOffset(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return moveRows(env, info); });
}

napi_value rendererWidth(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return readDimension<&Renderer::width>(env, info); });
}

napi_value rendererWriteRaw(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return writeText(env, info); });
}

}  // namespace celldelta::binding
