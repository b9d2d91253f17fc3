#include <algorithm>
#include <string>
#include <vector>

#include "vcl/SysUtils.hpp"

namespace SysUtils {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The fewest insertions, deletions and replacements of one character that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replaced = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
      diagonal = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, replaced});
    }
  }
  return row[b.size()];
}

}  // namespace

std::string_view NearestText(std::string_view text, std::span<const std::string_view> names) {
  // One slip in every four characters, and one in any word: further is another word.
  const std::size_t nearEnough = std::max<std::size_t>(1, text.size() / 4);
  std::string_view nearest;
  std::size_t best = nearEnough + 1;
  for (std::string_view name : names) {
    const std::size_t distance = EditDistance(text, name);
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

std::string DidYouMean(std::string_view text, std::span<const std::string_view> names) {
  const std::string_view nearest = NearestText(text, names);
  return nearest.empty() ? std::string() : "; did you mean " + std::string(nearest) + "?";
}

}  // namespace SysUtils
