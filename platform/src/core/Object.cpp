/*
 * Gives objects their run-time type, with ClassName and InheritsFrom both working from ClassType,
 * and their storage.
 */
#include "vcl/System.hpp"
#include "vcl/TypInfo.hpp"

namespace System {

constinit const TypInfo::TClassInfo TObject::ClassInfo{"TObject", "System", nullptr, nullptr};
const TypInfo::TClassInfo& TObject::ClassType() const {
  return ClassInfo;
}

TObject::~TObject() = default;

std::string_view TObject::ClassName() const {
  return ClassType().ClassName;
}

bool TObject::InheritsFrom(const TypInfo::TClassInfo& ancestor) const {
  return TypInfo::InheritsFrom(ClassType(), ancestor);
}

// Objects start in zero-filled memory from the installed manager; EOutOfMemory leaves here before
// a constructor runs.
void* TObject::operator new(std::size_t size) {
  return AllocMem(size);
}
void TObject::operator delete(void* block) noexcept {
  FreeMem(block);
}

}  // namespace System
