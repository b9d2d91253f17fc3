#pragma once

#include <cstddef>
#include <vector>

#include "vcl/Classes.hpp"

namespace Designer {

// The components chosen on the designed form, in the order they were chosen. The first is the
// primary one: the inspector names it, and alignment lines the others up with it. The form
// itself is never among them: an empty selection means the form is chosen.
class TSelection {
 public:
  const std::vector<Classes::TComponent*>& Items() const { return FItems; }
  std::size_t Count() const { return FItems.size(); }
  bool Empty() const { return FItems.empty(); }
  bool Contains(const Classes::TComponent* component) const;
  // The primary component; null when nothing is chosen.
  Classes::TComponent* Primary() const { return FItems.empty() ? nullptr : FItems.front(); }

  // Each adds at the end what is not there yet; a null component is ignored.
  void Add(Classes::TComponent* component);
  void Remove(const Classes::TComponent* component);
  // Adds what is not chosen, removes what is.
  void Toggle(Classes::TComponent* component);
  void Clear() { FItems.clear(); }
  // Exactly `components`, in their order, each once.
  void Assign(const std::vector<Classes::TComponent*>& components);

  bool operator==(const TSelection&) const = default;

 private:
  std::vector<Classes::TComponent*> FItems;
};

}  // namespace Designer
