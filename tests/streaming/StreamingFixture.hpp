#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Horlan.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"

// A component that reports what the reader does to it: each write of its property, whether it
// was loading then, its Loaded call, and how many of it are alive.
class TProbe : public Classes::TComponent {
  VCL_CLASS_INFO

  explicit TProbe(Classes::TComponent* AOwner) : TComponent(AOwner) { ++Alive; }
  ~TProbe() override { --Alive; }

  int Value() const { return FValue; }
  void SetValue(int Value) {
    FValue = Value;
    const bool loading = (ComponentState() & Classes::csLoading) != 0;
    Log.push_back(std::string(Name().View()) + ".Value=" + std::to_string(Value) +
                  (loading ? " (loading)" : ""));
  }
  void Loaded() override {
    TComponent::Loaded();
    Log.push_back(std::string(Name().View()) + " loaded");
  }

  static inline int Alive = 0;
  static inline std::vector<std::string> Log;

 private:
  static const TypInfo::TPropInfo Published[];
  int FValue = 0;
};

inline const TypInfo::TPropInfo TProbe::Published[] = {
    TypInfo::Property<&TProbe::FValue, &TProbe::SetValue>("Value", TypInfo::DefaultOrdinal(0)),
};
inline const TypInfo::TClassInfo TProbe::ClassInfo{"TProbe", "StreamingTests",
                                                   &TComponent::ClassInfo,
                                                   TypInfo::ConstructComponent<TProbe>, Published};

// The classes that form files in these tests name, registered as the designer registers them.
class StreamingTest : public testing::Test {
 protected:
  StreamingTest() {
    Classes::RegisterClass(Forms::TForm::ClassInfo);
    Classes::RegisterClass(TProbe::ClassInfo);
    Classes::RegisterClass(Graphics::TFont::ClassInfo);  // known, but not a component
    Horlan::Register();
    TProbe::Log.clear();
  }

  static std::unique_ptr<Classes::TComponent> Read(std::string_view text,
                                                   Classes::TComponent* owner = nullptr) {
    return std::unique_ptr<Classes::TComponent>(Streaming::ReadComponentText(text, "t.dfm", owner));
  }

  // A form as the designer makes one: Form1 holding Horolan1.
  std::unique_ptr<Forms::TForm> NewForm() {
    auto form = std::make_unique<Forms::TForm>(nullptr);
    form->SetName("Form1");
    label = new Horlan::THorolan(form.get());
    label->SetName("Horolan1");
    label->SetParent(form.get());
    return form;
  }

  Horlan::THorolan* label = nullptr;
};
