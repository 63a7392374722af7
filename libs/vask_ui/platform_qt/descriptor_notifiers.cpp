#include "descriptor_notifiers.h"

#include <algorithm>

namespace vask_ui::qt {

DescriptorNotifiers::~DescriptorNotifiers() {
  for (auto& [key, pair] : notifiers_) {
    delete pair.read;
    delete pair.write;
  }
}

void DescriptorNotifiers::watch(const std::vector<WatchedDescriptor>& watches) {
  // Notifiers of descriptors no longer watched go first, so a reused descriptor number never has
  // two.
  for (auto it = notifiers_.begin(); it != notifiers_.end();) {
    const bool alive = std::any_of(watches.begin(), watches.end(), [&](const auto& w) {
      return Key{w.fd, w.serial} == it->first;
    });
    if (alive) {
      ++it;
      continue;
    }
    // This may run inside the notifier's own signal, so it is deleted later.
    for (QSocketNotifier* notifier : {it->second.read, it->second.write}) {
      notifier->setEnabled(false);
      notifier->deleteLater();
    }
    it = notifiers_.erase(it);
  }
  for (const WatchedDescriptor& watch : watches) {
    Pair& pair = notifiers_[Key{watch.fd, watch.serial}];
    if (pair.read == nullptr) {
      pair.read = new QSocketNotifier(watch.fd, QSocketNotifier::Read, parent_);
      pair.write = new QSocketNotifier(watch.fd, QSocketNotifier::Write, parent_);
      for (QSocketNotifier* notifier : {pair.read, pair.write})
        QObject::connect(notifier, &QSocketNotifier::activated, parent_, [this] { ready_(); });
    }
    pair.read->setEnabled(watch.read);
    pair.write->setEnabled(watch.write);
  }
}

}  // namespace vask_ui::qt
