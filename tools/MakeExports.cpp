// Writes the linker-script lines (or, with --def, the module-definition file for PE) that give a
// library's C++ definitions their export names.
//
//   MakeExports OUTPUT NM [--def] --modules A,B,... [--package NAME] OBJECT...
//
// It reads the symbols that each object defines (through `nm`) and keeps those of the given
// module namespaces; the naming rule is in tools/README.md. Every line makes an alias, so the
// C++ names stay exported as well.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExportNames.hpp"

namespace {

// A name as the C++ ABI mangles it, taken apart as far as export names need.
struct TMangledName {
  std::vector<std::string> Scope;  // namespaces and classes, then the entity's own name
  bool VirtualTable = false;
  char Special = 0;        // 'C' constructor, 'D' destructor, 0 otherwise
  char Variant = 0;        // which constructor or destructor: '0', '1', '2'
  std::string Qualifiers;  // cv-qualifiers of a member function (K const, V volatile)
  std::string Parameters;  // the mangled parameter types; empty for data
};

// Reads "_ZN <prefix>* E <parameters>" and "_ZTV N ... E". Templates, operators, local names
// and other forms have no export name and give nothing.
std::optional<TMangledName> Demangle(const std::string& symbol) {
  TMangledName name;
  std::size_t at = 0;
  if (symbol.rfind("_ZTVN", 0) == 0) {
    name.VirtualTable = true;
    at = 5;
  } else if (symbol.rfind("_ZN", 0) == 0) {
    at = 3;
    while (at < symbol.size() && (symbol[at] == 'K' || symbol[at] == 'V')) {
      name.Qualifiers.push_back(symbol[at++]);
    }
  } else {
    return std::nullopt;
  }
  while (at < symbol.size() && symbol[at] != 'E') {
    const char c = symbol[at];
    if (c >= '1' && c <= '9') {
      std::size_t length = 0;
      while (at < symbol.size() && std::isdigit(static_cast<unsigned char>(symbol[at]))) {
        length = length * 10 + static_cast<std::size_t>(symbol[at++] - '0');
      }
      if (length > symbol.size() - at)
        return std::nullopt;
      name.Scope.push_back(symbol.substr(at, length));
      at += length;
    } else if ((c == 'C' || c == 'D') && at + 1 < symbol.size() &&
               std::isdigit(static_cast<unsigned char>(symbol[at + 1]))) {
      name.Special = c;
      name.Variant = symbol[at + 1];
      at += 2;
    } else {
      return std::nullopt;
    }
  }
  if (at >= symbol.size() || name.Scope.empty())
    return std::nullopt;
  name.Parameters = symbol.substr(at + 1);
  if (name.VirtualTable && !name.Parameters.empty())
    return std::nullopt;
  return name;
}

std::string Join(const std::vector<std::string>& parts, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0)
      joined += '.';
    joined += parts[i];
  }
  return joined;
}

// The entries that the platform's tools reach, not user code; their names begin with "@".
bool IsPlatformEntry(const std::string& name) {
  static const std::set<std::string> entries = {"PackageLoad", "PackageUnload",
                                                "GetPackageInfoTable"};
  return entries.contains(name);
}

// The package's own entries are exported under plain names as well.
std::optional<std::string> PlainName(const std::string& name) {
  static const std::map<std::string, std::string> plain = {
      {"PackageLoad", "Initialize"},
      {"PackageUnload", "Finalize"},
      {"GetPackageInfoTable", "@GetPackageInfoTable"}};
  auto it = plain.find(name);
  if (it == plain.end())
    return std::nullopt;
  return it->second;
}

struct TOptions {
  std::string Output;
  // A module-definition file for the PE linker rather than a linker script for ELF. PE objects
  // of 32-bit Windows carry C and C++ names behind one underscore.
  bool Def = false;
  std::string Nm;
  std::set<std::string> Modules;
  std::string Package;
  std::vector<std::string> Objects;
};

// The export names of one defined symbol; none for symbols outside the modules.
std::vector<std::string> ExportNames(const TOptions& options, const std::string& symbol,
                                     char type) {
  const std::optional<TMangledName> name = Demangle(symbol);
  if (!name || !options.Modules.contains(name->Scope.front()))
    return {};
  // A module's detail namespaces hold its own helpers, which nothing outside it calls.
  if (std::find(name->Scope.begin(), name->Scope.end(), "detail") != name->Scope.end())
    return {};
  const bool code = type == 'T';
  const bool data = type == 'D' || type == 'R' || type == 'B' || type == 'V';
  std::vector<std::string> scope = name->Scope;
  const std::size_t depth = scope.size();

  if (name->VirtualTable) {  // the class itself: "Module..TClass"
    if (!data || depth < 2)
      return {};
    return {Join(scope, depth - 1) + ".." + scope.back()};
  }
  if (!name->Parameters.empty() && data)
    return {};
  if (name->Parameters.empty()) {  // data: only a class's type information is exported
    if (!data || depth < 3 || scope.back() != "ClassInfo")
      return {};
    return {Join(scope, depth - 1)};
  }
  if (!code)
    return {};
  if (name->Special == 'C') {
    if (name->Variant != '1')
      return {};  // the complete-object constructor stands for all
    scope.push_back("Create");
  } else if (name->Special == 'D') {
    if (name->Variant != '1')
      return {};  // the complete-object destructor stands for all
    scope.push_back("Destroy");
  }
  std::string& last = scope.back();
  std::vector<std::string> names;
  if (depth == 2 && name->Special == 0 && options.Package == scope.front()) {
    if (auto plain = PlainName(last))
      names.push_back(*plain);
  }
  if (scope.size() == 2 && last == "Initialization")
    last = scope.front();
  if (IsPlatformEntry(last))
    last = "@" + last;
  names.push_back(Join(scope, scope.size()) + "$" + name->Qualifiers + name->Parameters);
  return names;
}

std::optional<TOptions> ParseArguments(int argc, char** argv) {
  if (argc < 5)
    return std::nullopt;
  TOptions options;
  options.Output = argv[1];
  options.Nm = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--modules" && i + 1 < argc) {
      std::stringstream list(argv[++i]);
      for (std::string module; std::getline(list, module, ',');) options.Modules.insert(module);
    } else if (arg == "--def") {
      options.Def = true;
    } else if (arg == "--package" && i + 1 < argc) {
      options.Package = argv[++i];
    } else {
      options.Objects.push_back(arg);
    }
  }
  if (options.Modules.empty() || options.Objects.empty())
    return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<TOptions> options = ParseArguments(argc, argv);
  if (!options) {
    std::cerr
        << "usage: MakeExports OUTPUT NM [--def] --modules A,B,... [--package NAME] OBJECT...\n";
    return 2;
  }
  std::map<std::string, std::string> exports;  // export name -> C++ symbol
  for (const std::string& object : options->Objects) {
    const std::string command = "'" + options->Nm + "' -P --defined-only '" + object + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
      std::cerr << "MakeExports: cannot run " << command << "\n";
      return 1;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
      std::istringstream fields(line);
      std::string symbol;
      std::string type;
      if (!(fields >> symbol >> type) || type.size() != 1)
        continue;
      if (options->Def) {
        if (symbol.empty() || symbol.front() != '_')
          continue;
        symbol.erase(0, 1);
      }
      for (const std::string& name : ExportNames(*options, symbol, type[0])) {
        auto [it, added] = exports.emplace(name, symbol);
        if (!added && it->second != symbol) {
          std::cerr << "MakeExports: " << name << " would name both " << it->second << " and "
                    << symbol << "\n";
          return 1;
        }
      }
    }
    if (pclose(pipe.release()) != 0) {
      std::cerr << "MakeExports: " << command << " failed\n";
      return 1;
    }
  }
  std::ofstream out(options->Output);
  if (options->Def) {
    out << "; Export names made by MakeExports; see tools/README.md.\nEXPORTS\n";
    for (const auto& [name, symbol] : exports) out << "  \"" << name << "\" = " << symbol << "\n";
  } else {
    out << "/* Export names made by MakeExports; see tools/README.md. */\n";
    for (const auto& [name, symbol] : exports) {
      out << '"' << Horolan::SpellForElf(name) << "\" = " << symbol << ";\n";
    }
  }
  out.close();
  if (!out) {
    std::cerr << "MakeExports: cannot write " << options->Output << "\n";
    return 1;
  }
  return 0;
}
