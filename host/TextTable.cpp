#include "TextTable.hpp"

#include <algorithm>

#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

// How many characters a shown cell takes: its UTF-8 sequences, not its bytes.
std::size_t CharactersOf(const std::string& shown) {
  return static_cast<std::size_t>(std::count_if(shown.begin(), shown.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// Every cell may come from outside (a package's names, a file's path): each is shown as
// SysUtils::ShownMessage shows it, and the columns are as wide as what is shown.
void PrintTable(std::FILE* out, const TTextTable& table) {
  TTextTable shown;
  std::vector<std::size_t> widths;
  for (const auto& row : table) {
    auto& cells = shown.emplace_back();
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) {
      cells.push_back(SysUtils::ShownMessage(row[i]));
      widths[i] = std::max(widths[i], CharactersOf(cells.back()));
    }
  }
  for (const auto& row : shown) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size())
        line += std::string(widths[i] - CharactersOf(row[i]) + 2, ' ');
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
}

}  // namespace Designer
