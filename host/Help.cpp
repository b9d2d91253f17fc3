/*
 * Prints the command-line help, the usage summaries and the manual page from one set of command
 * descriptions, so that they tell the same. The terminal printers fill running text through
 * Wrapped and line up pairs through PrintColumns, while PrintManPage passes the same texts through
 * the Roff functions. Blocks with columns of their own, such as ValueSyntax, are printed as they
 * stand in both. The caller picks the stream and the commands, which appear in the order given.
 */
#include "Help.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace Designer {

namespace {

constexpr std::string_view Intro =
    "Creates, edits, shows and previews form files, and loads and inspects design packages.";

// Printed without Wrapped, which would fold the runs of blanks that make the columns. Its lines
// must therefore be kept within the terminal's width by hand, and its last line end is part of the
// text.
constexpr std::string_view ValueSyntax =
    "Values are written as a form file writes them, names in any case:\n"
    "  integers   8  -12  $FF (hex)           Width=$FF  Left=-8\n"
    "  booleans   True  False                 ShowDate=False\n"
    "  names      clRed  crIBeam              Font.Color=clRed  Cursor=crIBeam\n"
    "  colours    also $00BBGGRR              Font.Color=$0000FF\n"
    "  strings    in quotes, '' for a quote,  TimeSep=':'  Caption='It''s 5'\n"
    "             #9 for a character code     TimeSep=#9\n"
    "  sets       [elements]                  Font.Style=[fsBold, fsItalic]\n"
    "  Font.Size  points, kept as the height  Font.Size=10\n"
    "A shell takes quotes away and reads $ itself: put an assignment holding quotes\n"
    "or blanks in double quotes, and one holding $ in single quotes:\n"
    "  designer set clock.dfm \"Horolan1.TimeSep='.'\" 'Horolan1.Width=$FF'\n";

// The first line must stay a heading on its own, as Body cuts it off for the manual page. The
// example in the last row is 128 + 2, SIGINT being signal 2.
constexpr std::string_view ExitStatuses =
    "Exit status:\n"
    "  0        done\n"
    "  1        the command line is wrong; the usage is shown\n"
    "  2        the input is wrong: a file, a value, a package or the environment\n"
    "  128 + N  `run` or `edit` ended by signal N (130 for Ctrl-C)\n";

// Like ExitStatuses, this begins with a heading line that Body removes.
constexpr std::string_view Environment =
    "Environment:\n"
    "  HOROLAN_FAKE_NOW=2027-03-05T14:07:00  the clock stands at that local time\n";

// Not expected among a command's own Options: PrintOptions and PrintManPage add it after them, and
// a command that listed it too would show it twice.
constexpr TOption HelpOption{"-h, --help", "", "show the help and do nothing else"};

// The help fits a terminal of the usual width.
constexpr std::size_t LineWidth = 80;

// Writes by length, so the text needs no terminating null and a percent sign in it has no special
// meaning.
void Print(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// `text` filled into lines that end by `LineWidth`, the first going on from `column` and the
// others starting at `indent`; a line end in the text always ends a line.
std::string Wrapped(std::string_view text, std::size_t column, std::size_t indent) {
  std::string out;
  std::size_t at = column;
  bool lineStart = true;
  // Each round takes one word and the blank or line end after it. Blanks in a row give empty
  // words, which are skipped, so they shrink to one. An empty text still gives one line end.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    if (!word.empty()) {
      // The 1 is the blank before the word. At column 76 a word of 3 ends at 80 and stays; one of
      // 4 would end at 81 and moves down. A word too long for any line is not broken but stands
      // alone and runs over.
      if (!lineStart && at + 1 + word.size() > LineWidth) {
        out += "\n" + std::string(indent, ' ');
        at = indent;
        lineStart = true;
      }
      if (!lineStart) {
        out += ' ';
        ++at;
      }
      out += word;
      at += word.size();
      lineStart = false;
    }
    // A line end that closes the text is passed over here, since the return adds one; otherwise an
    // empty line would follow.
    if (end < text.size() && text[end] == '\n' && end + 1 < text.size()) {
      out += "\n" + std::string(indent, ' ');
      at = indent;
      lineStart = true;
    }
    start = end + 1;
  }
  return out + "\n";
}

// Rows of two columns; the second column's text is filled into its column.
void PrintColumns(std::FILE* out, const std::vector<std::pair<std::string, std::string>>& rows) {
  // The right column starts at the longest left text plus 4: two blanks before it and two after.
  // With `-h, --help` as the longest, 10 wide, it starts at column 14, and Wrapped must be told
  // the same number to line up the following lines.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [left, right] : rows) {
    Print(out, "  " + left + std::string(width - left.size() + 2, ' ') +
                   Wrapped(right, width + 4, width + 4));
  }
}

std::string OptionName(const TOption& option) {
  return std::string(option.Name) + (option.Value.empty() ? "" : " " + std::string(option.Value));
}

void PrintOptions(std::FILE* out, std::span<const TOption> options) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const TOption& option : options) rows.emplace_back(OptionName(option), option.Help);
  // Added for every command, so the list is never empty and callers can print its heading without
  // a check.
  rows.emplace_back(OptionName(HelpOption), HelpOption.Help);
  PrintColumns(out, rows);
}

}  // namespace

// Gives the line without the help option, which is listed only among the options. The package
// option gets three dots, the usual sign that it may be repeated.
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

void PrintUsage(std::FILE* out, std::span<const TCommand* const> commands) {
  Print(out, "usage: designer COMMAND [ARGUMENT...] [OPTION...]\n\n");
  // Summaries start two blanks after the longest name. They are not wrapped here, so each should
  // be short enough for one line.
  std::size_t width = 0;
  for (const TCommand* command : commands) width = std::max(width, command->Name.size());
  for (const TCommand* command : commands) {
    Print(out, "  " + std::string(command->Name) +
                   std::string(width - command->Name.size() + 2, ' ') +
                   std::string(command->Summary) + "\n");
  }
  Print(out, "\ndesigner help COMMAND explains one; designer help, all of them.\n");
}

void PrintHelp(std::FILE* out, std::span<const TCommand* const> commands) {
  Print(out,
        "usage: designer COMMAND [ARGUMENT...] [OPTION...]\n"
        "       designer help [COMMAND]\n"
        "       designer --version\n\n");
  Print(out, Wrapped(Intro, 0, 0));
  Print(out, "\nCommands:\n");
  for (const TCommand* command : commands) {
    std::string line = "  " + std::string(command->Name);
    if (!command->Usage.empty())
      line += " " + std::string(command->Usage);
    // The six blanks written here and the two sixes given to Wrapped belong together; changing one
    // alone would misplace the first line or the ones after it.
    Print(out, line + "\n      " + Wrapped(command->Summary, 6, 6));
  }
  Print(out, "\n" +
                 Wrapped("`designer help COMMAND` or `designer COMMAND --help` shows a "
                         "command's arguments, options and examples.",
                         0, 0) +
                 "\n");
  Print(out, ValueSyntax);
  Print(out, "\nOptions of the commands that read forms or show classes:\n");
  // The single option is passed as a list of one, and PrintOptions adds the help option below it.
  PrintOptions(out, std::span(&PackageOption, 1));
  Print(out, "\n");
  Print(out, Environment);
  Print(out, "\n");
  Print(out, ExitStatuses);
}

void PrintCommandHelp(std::FILE* out, const TCommand& command) {
  Print(out, "usage: " + UsageLine(command) + "\n\n");
  Print(out, Wrapped(command.Description, 0, 0));
  if (!command.Operands.empty()) {
    Print(out, "\nArguments:\n");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const TOperandHelp& operand : command.Operands)
      rows.emplace_back(std::string(operand.Name), std::string(operand.Help));
    PrintColumns(out, rows);
  }
  Print(out, "\nOptions:\n");
  PrintOptions(out, command.Options);
  // The notation of values is shown only for commands that take them, while the exit statuses
  // close the help of each command.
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

namespace {

// Text as roff reads it: a backslash and a minus written as such, `quoted` words in bold, and no
// line that starts as a request would.
std::string Roff(std::string_view text) {
  std::string out;
  bool bold = false;
  for (char c : text) {
    // Roff takes a line starting with a dot or an apostrophe as a request and would not print it.
    // The zero-width `\&` in front prevents that: `.dfm` becomes `\&.dfm`.
    if (out.empty() || out.back() == '\n') {
      if (c == '.' || c == '\'')
        out += "\\&";
    }
    switch (c) {
      case '\\':
        out += "\\e";
        break;
      case '-':
        out += "\\-";
        break;
      case '`':
        // Backquotes come in pairs, the first turning bold on and the second off: `--help` in
        // backquotes becomes `\fB\-\-help\fR`.
        out += bold ? "\\fR" : "\\fB";
        bold = !bold;
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A block of lines kept as they are, in the columns they were written in.
std::string RoffLines(std::string_view text) {
  std::string lines = Roff(text);
  // The `.fi` that follows is a request only at the start of a line, so the text before it must
  // end with a line end.
  if (!lines.empty() && lines.back() != '\n')
    lines += '\n';
  return ".PP\n.nf\n" + lines + ".fi\n";
}

// Paragraphs, one for each line of the text.
std::string RoffParagraphs(std::string_view text) {
  std::string out;
  // Empty lines give no paragraph. Roff runs anew for each line, so bold never carries over from
  // one paragraph to the next.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start)
      out += ".PP\n" + Roff(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

// `.TP` takes the next line as the tag and sets the text after it indented, so the tag must be a
// single line.
std::string RoffTagged(std::string_view tag, std::string_view text) {
  return ".TP\n.B " + Roff(tag) + "\n" + Roff(text) + "\n";
}

// A block of the help without its heading line ("Exit status:"), for a section of its own.
std::string_view Body(std::string_view block) {
  // Without a line end, npos + 1 wraps to 0 and the whole block comes back. The result points into
  // `block`, which must outlive it.
  return block.substr(block.find('\n') + 1);
}

}  // namespace

void PrintManPage(std::FILE* out, std::span<const TCommand* const> commands) {
  // HOROLAN_VERSION is joined to its neighbours by the compiler, so it must be defined as a string
  // literal.
  Print(out, ".TH DESIGNER 1 \"\" \"Horolan " HOROLAN_VERSION "\" \"User Commands\"\n");
  Print(out, ".SH NAME\ndesigner \\- " + Roff(Intro) + "\n");
  Print(out, ".SH SYNOPSIS\n.nf\n");
  Print(out, Roff("designer COMMAND [ARGUMENT...] [OPTION...]\ndesigner help [COMMAND]\n"
                  "designer --version\n"));
  Print(out, ".fi\n.SH DESCRIPTION\n");
  // The sentence is appended without a line end, so RoffParagraphs makes one paragraph of both.
  Print(out, RoffParagraphs(std::string(Intro) +
                            " Each command has a section below; `designer help COMMAND` or "
                            "`designer COMMAND --help` prints the same."));
  Print(out, ".SH COMMANDS\n");
  for (const TCommand* command : commands) {
    Print(out, ".SS " + std::string(command->Name) + "\n");
    Print(out, ".PP\n.B " + Roff(UsageLine(*command)) + "\n");
    Print(out, RoffParagraphs(command->Description));
    for (const TOperandHelp& operand : command->Operands)
      Print(out, RoffTagged(operand.Name, operand.Help));
    for (const TOption& option : command->Options)
      Print(out, RoffTagged(OptionName(option), option.Help));
    // The options do not pass through PrintOptions here, so the help option has to be added
    // separately.
    Print(out, RoffTagged(OptionName(HelpOption), HelpOption.Help));
    if (!command->Examples.empty()) {
      // Gathered into one block first, so that the examples stand together without a paragraph gap
      // between them.
      std::string examples;
      for (std::string_view example : command->Examples) examples += std::string(example) + "\n";
      Print(out, ".PP\nExamples:\n" + RoffLines(examples));
    }
  }
  // Goes in whole, as its first line is a sentence the reader needs; the two blocks below lose
  // theirs, which would repeat the section's title.
  Print(out, ".SH VALUES\n" + RoffLines(ValueSyntax));
  Print(out, ".SH ENVIRONMENT\n" + RoffLines(Body(Environment)));
  Print(out, ".SH \"EXIT STATUS\"\n" + RoffLines(Body(ExitStatuses)));
}

void PrintVersion(std::FILE* out) {
  Print(out, "designer (Horolan) " HOROLAN_VERSION "\n");
}

}  // namespace Designer
