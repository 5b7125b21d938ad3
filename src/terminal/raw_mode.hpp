#pragma once
// Raw mode of the terminal: keys arrive one byte at a time, unechoed, and
// output goes out untranslated. The attributes in force before are kept so
// that leaving raw mode puts back exactly what was there.
#include <expected>
#include <mutex>
#include <optional>

#include "output/os_error.hpp"
#include "terminal/terminal_attributes.hpp"
#include "terminal/terminal_ioctl.hpp"

namespace celldelta {

class RawModeState {
 public:
  // The ioctl function is a seam for tests that play a kernel refusing the
  // newer requests; everything else uses the real system call.
  explicit RawModeState(IoctlFunction ioctl = directIoctl) noexcept : ioctl_(ioctl) {}
  RawModeState(const RawModeState&) = delete;
  RawModeState& operator=(const RawModeState&) = delete;

  // Saves the attributes in force and installs raw ones; does nothing when
  // already raw (raw mode is not counted). On failure nothing is saved and
  // the terminal is unchanged.
  std::expected<void, OsError> enable();

  // Puts the saved attributes back; does nothing when not raw. On failure
  // they stay saved, so that a later call can try again.
  std::expected<void, OsError> disable();

  bool isRaw();

 private:
  IoctlFunction ioctl_;
  std::mutex mutex_;  // held for a whole enable or disable
  std::optional<TermiosRecord> saved_;
};

// The process-wide state: created on first use and never destroyed.
RawModeState& rawModeState();

inline std::expected<void, OsError> enableRawMode() { return rawModeState().enable(); }
inline std::expected<void, OsError> disableRawMode() { return rawModeState().disable(); }

}  // namespace celldelta
