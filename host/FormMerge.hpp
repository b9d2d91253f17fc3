#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The three-way merge of a form's text: what was loaded (the base), what another writer saved
// since (theirs) and what this editor holds (ours), on the form's tree of components and their
// properties.
namespace Designer {

// What both writers changed, each otherwise: a property's value, or a whole component (one
// removed it while the other changed it, or both made one under the same name, of other classes).
struct TMergeConflict {
  std::string Component;  // its name
  std::string Property;   // its path (Font.Color); empty for the component itself
  // The values as a form file spells them; nothing where the writer has none (the property at
  // its default, the component removed). For a component, its class.
  std::optional<std::string> Theirs;
  std::optional<std::string> Ours;

  // The same conflict, with the same two values, has the same key: a choice made for it holds
  // until either side changes again.
  std::string Key() const;
  // "Horolan1.Caption" or "Horolan1".
  std::string Where() const;
};

enum class TMergeSide : std::uint8_t { Ours, Theirs };
// The user's choices, by the conflicts' keys.
using TMergeChoices = std::map<std::string, TMergeSide>;

struct TMergeResult {
  std::string Text;                       // the merged form file text
  std::vector<TMergeConflict> Conflicts;  // those no choice settles; Text then holds ours there
};

// Merges three texts in the form writer's own spelling (one `Name = value` line a property).
// A change made on one side only is taken; the same change on both is taken once; a property or
// component changed both ways is settled by `choices`, or else listed as a conflict.
TMergeResult MergeFormTexts(std::string_view base, std::string_view theirs, std::string_view ours,
                            const TMergeChoices& choices = {});

// A conflict in words, both values shown: `Horolan1.Caption: yours 'a', on disk 'b'`.
std::string DescribeConflict(const TMergeConflict& conflict);

}  // namespace Designer
