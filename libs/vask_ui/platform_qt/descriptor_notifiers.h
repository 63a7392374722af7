#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "vask_ui/widget.h"

namespace vask_ui::qt {

/// Socket notifiers kept in step with a list of watched descriptors: a read and a write notifier
/// per descriptor, each enabled only while the list asks for it, so a socket with nothing to do
/// never wakes the window. When one fires, `ready` runs on the UI thread.
class DescriptorNotifiers {
 public:
  DescriptorNotifiers(QObject* parent, std::function<void()> ready)
      : parent_(parent), ready_(std::move(ready)) {}
  ~DescriptorNotifiers();
  DescriptorNotifiers(const DescriptorNotifiers&) = delete;
  DescriptorNotifiers& operator=(const DescriptorNotifiers&) = delete;

  /// Watches exactly `watches` from now on.
  void watch(const std::vector<WatchedDescriptor>& watches);

 private:
  struct Pair {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
  };
  using Key = std::pair<int, std::uint64_t>;

  QObject* parent_;
  std::function<void()> ready_;
  std::map<Key, Pair> notifiers_;
};

}  // namespace vask_ui::qt
