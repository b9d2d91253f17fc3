#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "Command.hpp"

namespace Designer {

// What a bare `designer` prints: the usage, each command on one line with its summary, and where
// to read more.
void PrintUsage(std::FILE* out, std::span<const TCommand* const> commands);
// The help of `designer` as a whole: its commands, how values are written, the exit statuses.
void PrintHelp(std::FILE* out, std::span<const TCommand* const> commands);
// One command's help: its usage, operands and options, how values are written where it takes
// them, examples and the exit statuses.
void PrintCommandHelp(std::FILE* out, const TCommand& command);
// `designer set FORM Component.Property=Value... [--package PACKAGE]...`
std::string UsageLine(const TCommand& command);
void PrintVersion(std::FILE* out);
// The manual page designer(1), in roff: every command in a section of its own, made from the
// same text as the help, so the two never differ.
void PrintManPage(std::FILE* out, std::span<const TCommand* const> commands);

}  // namespace Designer
