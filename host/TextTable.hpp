#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Designer {

// Rows of cells printed in columns as wide as their widest cell, two blanks apart.
using TTextTable = std::vector<std::vector<std::string>>;
void PrintTable(std::FILE* out, const TTextTable& table);

}  // namespace Designer
