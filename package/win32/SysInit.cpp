#include <windows.h>

#include <cstddef>
#include <cstdint>

// The library's start-up module on Windows. The library takes its C++ runtime from VCL30.dpl
// and links no C runtime of its own, so this is all that runs when the system loads or unloads
// it: it binds the library's references to the platform's data, hands the library's unwind
// tables to the platform's unwinder, and runs the library's static constructors and, at unload,
// its destructors. Nothing of the component's runs here. It calls a few functions of kernel32.

extern "C" {

// Made by the linker: the constructor and destructor lists, each a -1, the entries, a 0; and
// the references into other modules' data that must be bound at load time.
using TStaticEntry = void (*)();
extern TStaticEntry __CTOR_LIST__[];
extern TStaticEntry __DTOR_LIST__[];
extern const char __RUNTIME_PSEUDO_RELOC_LIST__[];
extern const char __RUNTIME_PSEUDO_RELOC_LIST_END__[];
extern IMAGE_DOS_HEADER __ImageBase;

// From FramesBegin.S, and the platform's unwinder in VCL30.dpl.
extern const char HorolanFramesBegin[];
void __register_frame_info(const void* begin, void* object);
void* __deregister_frame_info(const void* begin);

int atexit(TStaticEntry entry);
// The linker asks for this by name wherever it leaves data references to bind.
void _pei386_runtime_relocator();
BOOL WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved);

}  // extern "C"

namespace SysInit {

namespace {

// What the unwinder keeps about the registered tables; it needs no more than this.
alignas(8) unsigned char FrameObject[64];

// Destructors of statics and other exit work, run last first when the library is unloaded.
constexpr int MaxExitEntries = 64;
TStaticEntry ExitEntries[MaxExitEntries];
int ExitCount = 0;

// One reference of this library to a datum of another module: `Import` is the import slot that
// the system filled with the datum's address, `Target` the place that refers to it; the low
// byte of `Flags` is the width of the place in bits.
struct TDataReference {
  std::uint32_t Import;
  std::uint32_t Target;
  std::uint32_t Flags;
};

// The linker wrote each place as the address of the import slot plus an offset; it becomes the
// datum's address plus that offset.
bool BindDataReferences() {
  auto* base = reinterpret_cast<char*>(&__ImageBase);
  const char* at = __RUNTIME_PSEUDO_RELOC_LIST__;
  const char* end = __RUNTIME_PSEUDO_RELOC_LIST_END__;
  struct THeader {
    std::uint32_t Zero1;
    std::uint32_t Zero2;
    std::uint32_t Version;
  };
  if (end - at < static_cast<std::ptrdiff_t>(sizeof(THeader)))
    return true;  // none to bind
  const auto* header = reinterpret_cast<const THeader*>(at);
  if (header->Zero1 != 0 || header->Zero2 != 0 || header->Version != 1)
    return false;
  for (at += sizeof(THeader); at + sizeof(TDataReference) <= end; at += sizeof(TDataReference)) {
    const auto* ref = reinterpret_cast<const TDataReference*>(at);
    char* slot = base + ref->Import;
    char* place = base + ref->Target;
    const std::intptr_t datum = *reinterpret_cast<std::intptr_t*>(slot);
    const unsigned bits = ref->Flags & 0xFF;
    DWORD oldProtection = 0;
    if (!VirtualProtect(place, 4, PAGE_EXECUTE_READWRITE, &oldProtection))
      return false;
    switch (bits) {
      case 8:
        *reinterpret_cast<std::int8_t*>(place) = static_cast<std::int8_t>(
            *reinterpret_cast<std::int8_t*>(place) - reinterpret_cast<std::intptr_t>(slot) + datum);
        break;
      case 16:
        *reinterpret_cast<std::int16_t*>(place) =
            static_cast<std::int16_t>(*reinterpret_cast<std::int16_t*>(place) -
                                      reinterpret_cast<std::intptr_t>(slot) + datum);
        break;
      case 32:
        *reinterpret_cast<std::int32_t*>(place) =
            static_cast<std::int32_t>(*reinterpret_cast<std::int32_t*>(place) -
                                      reinterpret_cast<std::intptr_t>(slot) + datum);
        break;
      default:
        VirtualProtect(place, 4, oldProtection, &oldProtection);
        return false;
    }
    VirtualProtect(place, 4, oldProtection, &oldProtection);
  }
  FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
  return true;
}

void RunConstructors() {
  int count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  for (int i = count; i >= 1; --i) __CTOR_LIST__[i]();
}

void RunDestructors() {
  while (ExitCount > 0) ExitEntries[--ExitCount]();
  for (int i = 1; __DTOR_LIST__[i] != nullptr; ++i) __DTOR_LIST__[i]();
}

}  // namespace

}  // namespace SysInit

void _pei386_runtime_relocator() {}  // SysInit binds the references itself, first of all

// The library's own exit list: statics register their destructors here.
int atexit(TStaticEntry entry) {
  using namespace SysInit;
  if (ExitCount == MaxExitEntries)
    return -1;
  ExitEntries[ExitCount++] = entry;
  return 0;
}

// The library's entry point. It reports success for every reason code, but for a library whose
// references to the platform's data cannot be bound, which would be unusable.
BOOL WINAPI DllEntryPoint(HINSTANCE, DWORD reason, LPVOID) {
  using namespace SysInit;
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      if (!BindDataReferences())
        return FALSE;
      __register_frame_info(HorolanFramesBegin, FrameObject);
      RunConstructors();
      break;
    case DLL_PROCESS_DETACH:
      RunDestructors();
      __deregister_frame_info(HorolanFramesBegin);
      break;
    default:
      break;
  }
  return TRUE;
}
