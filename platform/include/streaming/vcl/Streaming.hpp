#pragma once
#if !defined(VCL30_LAYER_STREAMING)
#error "vcl/Streaming.hpp is of the platform's streaming layer, which this code does not link"
#endif

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Classes.hpp"

// Form streaming: the text form file, one `object Name: TClass` ... `end` block per component,
// its published properties as `Name = value` lines, the components it owns nested inside.
// Failures are Classes::EReadError and Classes::EWriteError.
namespace Streaming {

// The largest form file: a larger one is refused before it is read. It is here so that what
// saves form files holds to the same limit. A form of 400,000 labels, each with its name, place
// and size as a save writes them, takes about 47 MB: 64 MiB holds it with room, while reading
// the file whole stays a small part of what that many components take.
constexpr std::size_t MaxFormFileSize = 64u << 20;

// The form file text of `root` and the named components it owns. Properties whose stored rule
// says no, or whose value is their recorded default, are left out.
std::string WriteComponentText(const Classes::TComponent& root);
// The same text handed to `part` as it is written, in parts of whole lines, so that the text of
// a large form is never held whole. A write that fails has handed on the parts before the
// failure.
void WriteComponentText(const Classes::TComponent& root,
                        const std::function<void(std::string_view)>& part);

// Creates the component that `text` describes, with `owner` as its owner (null for none), and
// every component inside it; calls Loaded on each once all are read. On any failure nothing
// that this read created stays alive. `fileName` names the text in error messages.
Classes::TComponent* ReadComponentText(std::string_view text, std::string_view fileName,
                                       Classes::TComponent* owner = nullptr);

// The components that `text` describes one after another (as a clipboard holds several), each
// read as ReadComponentText reads its one, with the limits of a form file: at most
// MaxFormFileSize bytes, names unique in the whole text. On any failure none stays alive.
std::vector<Classes::TComponent*> ReadComponentsText(std::string_view text,
                                                     std::string_view fileName,
                                                     Classes::TComponent* owner = nullptr);

// A value of `prop` as a form file spells it: `True`, `clRed`, `'12:05'#9`, `[fsBold]`, `8`.
// EWriteError for an ordinal that its type has no name for. Not for class-typed properties,
// which a form file gives by their own properties.
std::string PropertyValueText(const TypInfo::TPropInfo& prop, const TypInfo::TPropValue& value);

// Reads one `Property = value` line (the property may be dotted, `Font.Name`) onto `instance`
// through the property's write side.
void ReadPropertyText(System::TObject& instance, std::string_view text,
                      std::string_view sourceName);

// Saves `root` to `path`: a new file when there is none (never replacing one that appears
// meanwhile), else as EditComponentFile saves. A failed save leaves the previous file whole
// (EWriteError).
void WriteComponentFile(const std::string& path, const Classes::TComponent& root);
// A new form file; never takes the place of a file that is there, even one that appears while
// this writes (EWriteError).
void CreateComponentFile(const std::string& path, const Classes::TComponent& root);
// Reads a form file; never writes. The file is checked before it is read: anything but a regular
// file of at most MaxFormFileSize bytes is refused at once. EReadError names the file for bad
// content and for I/O errors.
Classes::TComponent* ReadComponentFile(const std::string& path,
                                       Classes::TComponent* owner = nullptr);
// The text of a form file, read and checked as ReadComponentFile reads it.
std::string ReadComponentFileText(const std::string& path);

// Whether an edit waits for the form's lock while another program's edit holds it: a command
// waits its turn; a program with a screen to keep going tries, and tries again later.
enum class TLockWait { Wait, Try };
// The form's lock is held by another program's edit, and the edit was asked not to wait.
class EFileBusy : public Classes::EWriteError {
  using EWriteError::EWriteError;
};

// Makes a form file's new text from the text it holds.
using TTextChange = std::function<std::string(std::string_view text)>;
// One edit of a form file, its read, change and write all under a lock that every edit through
// here takes, so that edits at once each see the one before and none is lost. `change` may
// throw to leave the file as it is. The save goes through a temporary file beside the file,
// renamed over it, and keeps what the file is: a link stays a link and its target is saved; mode,
// owner and group stay; lines that end in CR LF still do. A file the user may not write, or one
// with other hard links that the save would split from it, is refused with EWriteError; the
// temporary file goes when a signal ends the save, and one left by a killed save goes with the
// next save. With TLockWait::Try, a lock another edit holds is EFileBusy at once, nothing read
// or changed. Returns the text now in the file.
std::string EditComponentFile(const std::string& path, const TTextChange& change,
                              TLockWait wait = TLockWait::Wait);

}  // namespace Streaming
