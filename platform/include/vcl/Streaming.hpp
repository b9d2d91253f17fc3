#pragma once

#include <string>
#include <string_view>

#include "vcl/Classes.hpp"

// Form streaming: the text form file, one `object Name: TClass` ... `end` block per component,
// its published properties as `Name = value` lines, the components it owns nested inside.
// Failures are Classes::EReadError and Classes::EWriteError.
namespace Streaming {

// The form file text of `root` and the named components it owns. Properties whose stored rule
// says no, or whose value is their recorded default, are left out.
std::string WriteComponentText(const Classes::TComponent& root);

// Creates the component that `text` describes, with `owner` as its owner (null for none), and
// every component inside it; calls Loaded on each once all are read. On any failure nothing
// that this read created stays alive. `fileName` names the text in error messages.
Classes::TComponent* ReadComponentText(std::string_view text, std::string_view fileName,
                                       Classes::TComponent* owner = nullptr);

// A value of `prop` as a form file spells it: `True`, `clRed`, `'12:05'#9`, `[fsBold]`, `8`.
// EWriteError for an ordinal that its type has no name for. Not for class-typed properties,
// which a form file gives by their own properties.
std::string PropertyValueText(const TypInfo::TPropInfo& prop, const TypInfo::TPropValue& value);

// Reads one `Property = value` line (the property may be dotted, `Font.Name`) onto `instance`
// through the property's write side.
void ReadPropertyText(System::TObject& instance, std::string_view text,
                      std::string_view sourceName);

// Saves through a temporary file beside `path`, flushed to disk and renamed over it, so a failed
// save leaves the previous file whole (EWriteError).
void WriteComponentFile(const std::string& path, const Classes::TComponent& root);
// Reads a form file; never writes. EReadError names the file for bad content and for I/O errors.
Classes::TComponent* ReadComponentFile(const std::string& path,
                                       Classes::TComponent* owner = nullptr);

}  // namespace Streaming
