#pragma once
#if !defined(VCL30_LAYER_CORE)
#error "vcl/System.hpp is of the platform's core layer, which this code does not link"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace TypInfo {
struct TClassInfo;
}

namespace System {

// The platform's memory manager. Every object and every managed string takes its storage
// here, so that running out of memory always surfaces as EOutOfMemory.
void* GetMem(std::size_t size);
void* AllocMem(std::size_t size);  // zero-filled
void FreeMem(void* block) noexcept;

// Where GetMem and FreeMem take their blocks: the C library's heap unless a program installs a
// manager of its own, to watch or limit what the platform allocates. GetMem of a manager returns
// null when it has no memory to give; a manager frees only the blocks it handed out, so one is
// installed before anything is allocated or wraps the manager it replaces.
struct TMemoryManager {
  void* (*GetMem)(std::size_t size);
  void (*FreeMem)(void* block) noexcept;
};
TMemoryManager GetMemoryManager() noexcept;
void SetMemoryManager(const TMemoryManager& manager) noexcept;

// The managed string: reference-counted, length-prefixed single-byte text. Copies share one
// block; a write to a shared block copies it first. A new empty string holds no block. The
// common steps (copy, release, an append that fits) are inline: texts are built at every tick.
class AnsiString {
 public:
  AnsiString() noexcept = default;
  AnsiString(const char* text);       // NOLINT(google-explicit-constructor): literals are texts
  AnsiString(std::string_view text);  // NOLINT(google-explicit-constructor)
  AnsiString(const AnsiString& other) noexcept : FBlock(other.FBlock) {
    if (FBlock)
      ++FBlock->RefCount;
  }
  AnsiString(AnsiString&& other) noexcept;
  AnsiString& operator=(const AnsiString& other) noexcept;
  AnsiString& operator=(AnsiString&& other) noexcept;
  ~AnsiString() { Release(); }

  int Length() const noexcept { return FBlock ? FBlock->Length : 0; }
  bool IsEmpty() const noexcept { return Length() == 0; }
  const char* c_str() const noexcept { return FBlock ? FBlock->Text : ""; }
  std::string_view View() const noexcept { return {c_str(), static_cast<std::size_t>(Length())}; }
  operator std::string_view() const noexcept { return View(); }  // NOLINT

  // How many holders share this text; 0 for the empty string. Lets callers see sharing.
  int RefCount() const noexcept { return FBlock ? FBlock->RefCount : 0; }

  // Makes room for at least `length` characters without changing the text.
  void Reserve(int length);
  // Empties the string for a new text of up to `capacity` characters, keeping its block when
  // no one else holds it and it is large enough. A new block is made before the old text is
  // let go, so a failure leaves the string as it was.
  void Rewrite(int capacity);
  AnsiString& operator+=(std::string_view tail) {
    // Room in a block of its own: the tail, even one taken from this very text, ends before
    // the place it is copied to.
    if (FBlock && FBlock->RefCount == 1 &&
        static_cast<std::size_t>(FBlock->Capacity - FBlock->Length) >= tail.size()) {
      if (!tail.empty())
        std::memcpy(FBlock->Text + FBlock->Length, tail.data(), tail.size());
      FBlock->Length += static_cast<int>(tail.size());
      FBlock->Text[FBlock->Length] = '\0';
      return *this;
    }
    return AppendGrowing(tail);
  }

  friend AnsiString operator+(const AnsiString& head, std::string_view tail);
  friend bool operator==(const AnsiString& a, const AnsiString& b) noexcept;
  friend bool operator==(const AnsiString& a, std::string_view b) noexcept { return a.View() == b; }
  friend bool operator==(const AnsiString& a, const char* b) noexcept {
    return a.View() == std::string_view(b);
  }
  friend std::ostream& operator<<(std::ostream& out, const AnsiString& text);

 private:
  struct TBlock {
    int RefCount;
    int Length;
    int Capacity;
    char Text[1];  // `Capacity` characters and a terminating zero
  };
  static TBlock* NewBlock(int capacity);
  void Release() noexcept {
    if (FBlock && --FBlock->RefCount == 0)
      FreeMem(FBlock);
    FBlock = nullptr;
  }
  AnsiString& AppendGrowing(std::string_view tail);
  void MakeUniqueWithRoom(int length);

  TBlock* FBlock = nullptr;
};

// The platform's exceptions. Every failure the platform can meet is one of these.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

 private:
  std::string FMessage;
};

// Raised by the memory manager; carries no text of its own, so raising it allocates nothing.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception(std::string()) {}
  const char* what() const noexcept override { return "Out of memory"; }
};

// Lets the platform's own containers take their storage from the memory manager too.
template <class T>
struct TAllocator {
  using value_type = T;
  TAllocator() noexcept = default;
  template <class U>
  TAllocator(const TAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
      throw EOutOfMemory();
    return static_cast<T*>(GetMem(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t) noexcept { FreeMem(block); }
  friend bool operator==(const TAllocator&, const TAllocator&) noexcept { return true; }
};

template <class T>
using TList = std::vector<T, TAllocator<T>>;

// The platform has run out of a system resource, for example timers.
class EOutOfResources : public EOutOfMemory {
 public:
  explicit EOutOfResources(const char* message) : FMessage(message) {}
  const char* what() const noexcept override { return FMessage; }

 private:
  const char* FMessage;
};

class EConvertError : public Exception {
  using Exception::Exception;
};

class EInvalidOperation : public Exception {
  using Exception::Exception;
};

// The root of the class model. Storage comes zero-filled from the memory manager, so every
// field of a new instance is zero before its constructors run.
class TObject {
 public:
  TObject() noexcept = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  static const TypInfo::TClassInfo ClassInfo;
  virtual const TypInfo::TClassInfo& ClassType() const;
  std::string_view ClassName() const;
  bool InheritsFrom(const TypInfo::TClassInfo& ancestor) const;

  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
};

// Destroys an object; a null reference is ignored.
inline void Free(TObject* object) noexcept {
  delete object;
}

}  // namespace System
