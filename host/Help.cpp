#include "Help.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace Designer {

namespace {

constexpr std::string_view Intro =
    "Creates, edits, shows and previews form files, and loads and inspects design packages.\n";

constexpr std::string_view ValueSyntax =
    "Values are written as a form file writes them; names and identifiers in any case:\n"
    "  integers    8  -12  $FF (hex)                  Width=$FF  Left=-8\n"
    "  booleans    True  False                        ShowDate=False\n"
    "  names       clRed  clWindowText  crIBeam       Font.Color=clRed  Cursor=crIBeam\n"
    "  colours     also $00BBGGRR                     Font.Color=$0000FF\n"
    "  strings     in single quotes, '' for a quote,  TimeSep=':'  Caption='It''s 5'\n"
    "              #9 for a character by its code     TimeSep=#9\n"
    "  sets        [elements]                         Font.Style=[fsBold, fsItalic]\n"
    "  Font.Size   points, kept as Font.Height        Font.Size=10\n"
    "A shell takes quotes away and reads $ itself: put an assignment holding quotes, blanks or\n"
    "$ in quotes of the other kind, as in\n"
    "  designer set clock.dfm \"Horolan1.TimeSep='.'\" 'Horolan1.Width=$FF'\n";

constexpr std::string_view ExitStatuses =
    "Exit status:\n"
    "  0        done\n"
    "  1        the command line is wrong; the usage is shown\n"
    "  2        the input is wrong: a file, a value, a package or the environment\n"
    "  128 + N  `run` ended by signal N (130 for Ctrl-C)\n";

constexpr std::string_view Environment =
    "Environment:\n"
    "  HOROLAN_FAKE_NOW=2027-03-05T14:07:00  the clock stands at that local time\n";

constexpr TOption HelpOption{"-h, --help", "", "show the help and do nothing else"};

void Print(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// Rows of two columns; the second column's further lines stay in that column.
void PrintColumns(std::FILE* out, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [left, right] : rows) {
    std::string line = "  " + left + std::string(width - left.size() + 2, ' ');
    for (char c : right) {
      line += c;
      if (c == '\n')
        line += std::string(width + 4, ' ');
    }
    Print(out, line + "\n");
  }
}

std::string OptionName(const TOption& option) {
  return std::string(option.Name) + (option.Value.empty() ? "" : " " + std::string(option.Value));
}

void PrintOptions(std::FILE* out, std::span<const TOption> options) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const TOption& option : options) rows.emplace_back(OptionName(option), option.Help);
  rows.emplace_back(OptionName(HelpOption), HelpOption.Help);
  PrintColumns(out, rows);
}

}  // namespace

std::string UsageLine(const TCommand& command) {
  std::string line = "designer " + std::string(command.Name);
  if (!command.Usage.empty())
    line += " " + std::string(command.Usage);
  for (const TOption& option : command.Options) {
    line += " [" + OptionName(option) + "]";
    if (option.Name == PackageOption.Name)
      line += "...";
  }
  return line;
}

void PrintHelp(std::FILE* out, std::span<const TCommand* const> commands) {
  Print(out,
        "usage: designer COMMAND [ARGUMENT...] [OPTION...]\n"
        "       designer help [COMMAND]\n"
        "       designer --version\n\n");
  Print(out, Intro);
  Print(out, "\nCommands:\n");
  std::vector<std::pair<std::string, std::string>> rows;
  for (const TCommand* command : commands) {
    rows.emplace_back(std::string(command->Name) + " " + std::string(command->Usage),
                      std::string(command->Summary));
  }
  PrintColumns(out, rows);
  Print(out,
        "\n`designer help COMMAND` or `designer COMMAND --help` shows a command's arguments,\n"
        "options and examples.\n\n");
  Print(out, ValueSyntax);
  Print(out, "\nOptions of the commands that read forms or show classes:\n");
  PrintOptions(out, std::span(&PackageOption, 1));
  Print(out, "\n");
  Print(out, Environment);
  Print(out, "\n");
  Print(out, ExitStatuses);
}

void PrintCommandHelp(std::FILE* out, const TCommand& command) {
  Print(out, "usage: " + UsageLine(command) + "\n\n");
  Print(out, command.Description);
  if (!command.Operands.empty()) {
    Print(out, "\nArguments:\n");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const TOperandHelp& operand : command.Operands)
      rows.emplace_back(std::string(operand.Name), std::string(operand.Help));
    PrintColumns(out, rows);
  }
  Print(out, "\nOptions:\n");
  PrintOptions(out, command.Options);
  if (command.TakesValues) {
    Print(out, "\n");
    Print(out, ValueSyntax);
  }
  if (!command.Examples.empty()) {
    Print(out, "\nExamples:\n");
    for (std::string_view example : command.Examples)
      Print(out, "  " + std::string(example) + "\n");
  }
  Print(out, "\n");
  Print(out, ExitStatuses);
}

void PrintVersion(std::FILE* out) {
  Print(out, "designer (Horolan) " HOROLAN_VERSION "\n");
}

}  // namespace Designer
