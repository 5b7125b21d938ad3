#pragma once
// The texts that rgb-layout cells refer to by number: hyperlink URIs (by the
// id in bits 0-15 of the style word) and grapheme clusters (by the code
// point word with bit 31 set). A renderer owns one table of each; the same
// text always gets the same number while it is in the table.
//
// Bounded: at most kMaxEntries texts, each at most maxBytes long. Texts are
// checked by the caller before they come in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <map>
#include <vector>

namespace celldelta {

class TextTable {
 public:
  static constexpr std::uint32_t kMaxEntries = 65535;

  // The number of text (1..kMaxEntries), an existing one if the text is
  // there already; nullopt when the table is full. May throw std::bad_alloc.
  std::optional<std::uint32_t> intern(std::string_view text) {
    if (auto found = ids_.find(text); found != ids_.end()) return found->second;
    if (texts_.size() >= kMaxEntries) return std::nullopt;
    texts_.emplace_back(text);
    const auto id = static_cast<std::uint32_t>(texts_.size());
#if defined(__cpp_exceptions)
    try {
      ids_.emplace(texts_.back(), id);
    } catch (...) {
      texts_.pop_back();
      throw;
    }
#else
    ids_.emplace(texts_.back(), id);
#endif
    bytes_ += 2 * (texts_.back().capacity() + 1) + kEntryOverhead;
    return id;
  }

  // The text of a number; empty when it was never given out.
  std::string_view text(std::uint32_t id) const noexcept {
    return id >= 1 && id <= texts_.size() ? std::string_view(texts_[id - 1]) : std::string_view();
  }

  std::size_t size() const noexcept { return texts_.size(); }

  // Gives the storage back too.
  void clear() noexcept {
    ids_.clear();
    std::vector<std::string>().swap(texts_);
    bytes_ = 0;
  }

  // Bytes held, roughly, for the external memory a renderer reports after
  // every frame: kept as texts come in rather than counted each time.
  std::size_t retainedBytes() const noexcept { return bytes_; }

 private:
  // A tree node and a vector slot per text, beside the text held twice.
  static constexpr std::size_t kEntryOverhead = 64;

  std::size_t bytes_ = 0;
  std::vector<std::string> texts_;
  // A tree, not a hash table: its one-node allocations need nothing newer
  // from the C++ runtime than the prebuilt binaries may ask for (a hash
  // table's bucket arrays do).
  std::map<std::string, std::uint32_t, std::less<>> ids_;
};

}  // namespace celldelta
