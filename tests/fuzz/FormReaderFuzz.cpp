// Feeds arbitrary bytes to the form reader. A read may fail only with EReadError; a form that
// reads must write a file that reads back and writes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "Horlan.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"

namespace {

bool RegisterClasses() {
  Classes::RegisterClass(Forms::TForm::ClassInfo);
  Horlan::Register();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = RegisterClasses();
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<Classes::TComponent> root;
  try {
    root.reset(Streaming::ReadComponentText(text, "fuzz.dfm"));
  } catch (const Classes::EReadError&) {
    Forms::Application().ProcessMessages();
    return 0;
  }
  const std::string written = Streaming::WriteComponentText(*root);
  std::unique_ptr<Classes::TComponent> again(Streaming::ReadComponentText(written, "written.dfm"));
  if (Streaming::WriteComponentText(*again) != written)
    std::abort();
  again.reset();
  root.reset();
  // As the message loop does between events: drops what the freed labels' timers left queued.
  Forms::Application().ProcessMessages();
  return 0;
}
