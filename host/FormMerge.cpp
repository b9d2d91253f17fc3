/*
 * Merges three texts of one form by parsing each into a tree, merging the trees component by
 * component and writing the result back as text. TMerger::Component takes the same component from
 * all three trees and calls Properties and Children, and Children calls Component again for what
 * is nested. Where the two sides cannot be reconciled, Choose looks for an answer under the
 * conflict's key; without one it records the conflict and lets ours stand. A caller can therefore
 * add answers under those keys and merge the same texts again.
 */
#include "FormMerge.hpp"

#include <algorithm>
#include <memory>

#include "Command.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// One component, its properties and nested components in the order of the text. A value stays the
// raw text after the equals sign, so values compare by spelling: `$FF` and `255` count as
// different.
struct TNode {
  std::string Name;
  std::string Class;
  std::vector<std::pair<std::string, std::string>> Props;
  std::vector<TNode> Children;
};

// A carriage return is dropped at the end, so lines ending in CR LF read like those ending in LF.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// The writer's text as a tree: `object Name: TClass`, `Name = value` lines, `end`.
TNode Parse(std::string_view text) {
  TNode top;
  // The path from `top` to the object being read. A push into the innermost object's Children can
  // move only siblings already closed by `end`, so the pointers held here stay valid.
  std::vector<TNode*> open{&top};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty())
      continue;
    if (line.starts_with("object ")) {
      const std::string_view rest = line.substr(7);
      const std::size_t colon = rest.find(':');
      if (colon == std::string_view::npos)
        throw TInputError("the form text cannot be merged: " + std::string(line));
      TNode node{std::string(Trimmed(rest.substr(0, colon))),
                 std::string(Trimmed(rest.substr(colon + 1))),
                 {},
                 {}};
      open.back()->Children.push_back(std::move(node));
      open.push_back(&open.back()->Children.back());
    } else if (line == "end") {
      if (open.size() < 2)
        throw TInputError("the form text cannot be merged: an end too many");
      open.pop_back();
    } else {
      // The first ` = ` splits the line, so a value may hold another: `Caption = 'a = b'` gives
      // Caption and `'a = b'`. With only `top` open, the property would belong to no object.
      const std::size_t equals = line.find(" = ");
      if (equals == std::string_view::npos || open.size() < 2)
        throw TInputError("the form text cannot be merged: " + std::string(line));
      open.back()->Props.emplace_back(line.substr(0, equals), line.substr(equals + 3));
    }
  }
  // Refuses an object left open, a text without objects and a second object at the top.
  if (open.size() != 1 || top.Children.size() != 1)
    throw TInputError("the form text cannot be merged: it is not one form");
  // The move is spelled out because a plain return would copy a part of a local.
  return std::move(top.Children.front());
}

void Write(std::string& out, const TNode& node, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += indent + "object " + node.Name + ": " + node.Class + "\n";
  for (const auto& [name, value] : node.Props) out += indent + "  " + name + " = " + value + "\n";
  for (const TNode& child : node.Children) Write(out, child, depth + 1);
  out += indent + "end\n";
}

// Also how TMerger::Component compares whole subtrees, so there the order of properties and the
// case of names count as changes.
std::string Text(const TNode& node) {
  std::string out;
  Write(out, node, 0);
  return out;
}

const TNode* FindChild(const TNode* node, std::string_view name) {
  if (node == nullptr)
    return nullptr;
  for (const TNode& child : node->Children) {
    if (SysUtils::SameText(child.Name, name))
      return &child;
  }
  return nullptr;
}

// An empty result means the property is not written, which differs from a value that is written.
std::optional<std::string> PropOf(const TNode* node, std::string_view name) {
  if (node == nullptr)
    return std::nullopt;
  for (const auto& [prop, value] : node->Props) {
    if (SysUtils::SameText(prop, name))
      return value;
  }
  return std::nullopt;
}

class TMerger {
 public:
  explicit TMerger(const TMergeChoices& choices) : FChoices(choices) {}

  // A null node means the component does not exist on that side. The result is empty when the
  // merge drops the component; with both `theirs` and `ours` given it is never empty, which
  // MergeFormTexts relies on.
  std::optional<TNode> Component(const TNode* base, const TNode* theirs, const TNode* ours) {
    if (theirs == nullptr && ours == nullptr)
      return std::nullopt;
    if (theirs == nullptr || ours == nullptr) {
      const TNode* kept = theirs != nullptr ? theirs : ours;
      if (base == nullptr)
        return *kept;  // added on one side
      if (Text(*base) == Text(*kept))
        return std::nullopt;  // removed on the other, unchanged here
      // One side removed what the other changed. Choosing the side that removed it gives an empty
      // result, so the component goes with all that is nested in it.
      const TMergeConflict conflict{kept->Name,
                                    {},
                                    theirs ? std::optional(theirs->Class) : std::nullopt,
                                    ours ? std::optional(ours->Class) : std::nullopt};
      return Choose(conflict) == TMergeSide::Ours ? Optional(ours) : Optional(theirs);
    }
    // Properties of different classes are not mixed: one side's component is taken whole, children
    // included.
    if (theirs->Class != ours->Class) {
      const TMergeConflict conflict{ours->Name, {}, theirs->Class, ours->Class};
      return Choose(conflict) == TMergeSide::Ours ? *ours : *theirs;
    }
    // Both sides put the same new class in place of the old one, whose properties are no base for
    // it. Without a base, a property only one side has is kept, and two different values conflict.
    if (base != nullptr && base->Class != ours->Class)
      base = nullptr;
    TNode merged{ours->Name, ours->Class, {}, {}};
    Properties(merged, base, *theirs, *ours);
    Children(merged, base, *theirs, *ours);
    return merged;
  }

  TMergeSide Choose(const TMergeConflict& conflict) {
    if (const auto found = FChoices.find(conflict.Key()); found != FChoices.end())
      return found->second;
    Conflicts.push_back(conflict);
    return TMergeSide::Ours;
  }

  std::vector<TMergeConflict> Conflicts;

 private:
  static std::optional<TNode> Optional(const TNode* node) {
    return node != nullptr ? std::optional(*node) : std::nullopt;
  }

  void Properties(TNode& merged, const TNode* base, const TNode& theirs, const TNode& ours) {
    std::vector<std::string> names;
    for (const TNode* side : {&ours, &theirs}) {
      for (const auto& prop : side->Props) {
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return SysUtils::SameText(n, prop.first); }))
          names.push_back(prop.first);
      }
    }
    for (const std::string& name : names) {
      const std::optional<std::string> was = PropOf(base, name);
      const std::optional<std::string> their = PropOf(&theirs, name);
      const std::optional<std::string> our = PropOf(&ours, name);
      std::optional<std::string> value;
      // A missing value is compared like any other. Base 10, theirs 10, ours missing: ours is
      // taken, so the property is left out. Base 10, theirs 12, ours 10: 12 is taken. Base 10,
      // theirs 12, ours 11: a conflict.
      if (their == our || their == was) {
        value = our;
      } else if (our == was) {
        value = their;
      } else {
        value = Choose({ours.Name, name, their, our}) == TMergeSide::Ours ? our : their;
      }
      if (value)
        merged.Props.emplace_back(name, *value);
    }
  }

  // Components are matched under the same parent only, so one moved to another parent counts as
  // removed here and added there. Ours keep their order, and those only theirs has follow.
  void Children(TNode& merged, const TNode* base, const TNode& theirs, const TNode& ours) {
    std::vector<std::string> names;
    for (const TNode* side : {&ours, &theirs}) {
      for (const TNode& child : side->Children) {
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return SysUtils::SameText(n, child.Name); }))
          names.push_back(child.Name);
      }
    }
    for (const std::string& name : names) {
      if (std::optional<TNode> child =
              Component(FindChild(base, name), FindChild(&theirs, name), FindChild(&ours, name)))
        merged.Children.push_back(std::move(*child));
    }
  }

  const TMergeChoices& FChoices;
};

std::string Spelled(const std::optional<std::string>& value, bool component) {
  if (value)
    return *value;
  return component ? "removed" : "its default";
}

}  // namespace

// The control characters part the fields and stand for a missing value, so a missing value and an
// empty one give different keys.
std::string TMergeConflict::Key() const {
  return Component + "." + Property + "\x1f" + Theirs.value_or("\x1e") + "\x1f" +
         Ours.value_or("\x1e");
}

std::string TMergeConflict::Where() const {
  return Property.empty() ? Component : Component + "." + Property;
}

TMergeResult MergeFormTexts(std::string_view base, std::string_view theirs, std::string_view ours,
                            const TMergeChoices& choices) {
  const TNode baseTree = Parse(base);
  const TNode theirTree = Parse(theirs);
  const TNode ourTree = Parse(ours);
  TMerger merger(choices);
  // The form itself is one component whatever its name: a new name is a change of its Name.
  TNode baseForm = baseTree;
  TNode theirForm = theirTree;
  baseForm.Name = theirForm.Name = ourTree.Name;
  std::optional<TNode> merged = merger.Component(&baseForm, &theirForm, &ourTree);
  const std::string& was = baseTree.Name;
  // When ours kept the name, theirs is right whether it changed or not. Otherwise Choose comes
  // last in the condition, because asking it may record a conflict: base Form1, ours Form2, theirs
  // Form1 keeps Form2 without asking.
  if (SysUtils::SameText(ourTree.Name, was)) {
    merged->Name = theirTree.Name;
  } else if (!SysUtils::SameText(theirTree.Name, was) &&
             !SysUtils::SameText(theirTree.Name, ourTree.Name) &&
             merger.Choose({ourTree.Name, "Name", theirTree.Name, ourTree.Name}) ==
                 TMergeSide::Theirs) {
    merged->Name = theirTree.Name;
  }
  return {Text(*merged), std::move(merger.Conflicts)};
}

std::string DescribeConflict(const TMergeConflict& conflict) {
  const bool component = conflict.Property.empty();
  return conflict.Where() + ": yours " + Spelled(conflict.Ours, component) + ", on disk " +
         Spelled(conflict.Theirs, component);
}

}  // namespace Designer
