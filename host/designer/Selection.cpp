/*
 * Keeps chosen components in the order added, without nulls or duplicates, because Toggle and
 * Assign both insert through Add.
 */
#include "Selection.hpp"

#include <algorithm>

namespace Designer {

bool TSelection::Contains(const Classes::TComponent* component) const {
  return std::find(FItems.begin(), FItems.end(), component) != FItems.end();
}

void TSelection::Add(Classes::TComponent* component) {
  if (component != nullptr && !Contains(component))
    FItems.push_back(component);
}

void TSelection::Remove(const Classes::TComponent* component) {
  std::erase(FItems, component);
}

void TSelection::Toggle(Classes::TComponent* component) {
  if (Contains(component)) {
    Remove(component);
  } else {
    Add(component);
  }
}

void TSelection::Assign(const std::vector<Classes::TComponent*>& components) {
  // Cleared before `components` is read, so the caller must not pass this selection's own list.
  FItems.clear();
  for (Classes::TComponent* component : components) Add(component);
}

}  // namespace Designer
