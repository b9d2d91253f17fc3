#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "vcl/ExtCtrls.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;
using EventLoop::TMouseAction;

namespace {

// A control that notes the mouse events it hears, in its own pixels, and the keys.
class TListener final : public Controls::TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  std::vector<std::string> Heard;
  void MouseInput(const EventLoop::TMouseEvent& event) override {
    Heard.push_back(std::to_string(static_cast<int>(event.Action)) + "@" + std::to_string(event.X) +
                    "," + std::to_string(event.Y));
  }
};

// Two shown forms on the headless screen; the first holds a panel at (100, 50) with a listener at
// (10, 10) on it, and a listener at (0, 0) straight on the form.
class InputRouting : public testing::Test {
 protected:
  InputRouting() {
    for (Forms::TForm* f : {&form, &other}) {
      f->SetBounds(0, 0, 320, 240);
      f->Show();
    }
    panel->SetParent(&form);
    panel->SetBounds(100, 50, 100, 100);
    inner->SetParent(panel);
    inner->SetBounds(10, 10, 50, 50);
    corner->SetParent(&form);
    corner->SetBounds(0, 0, 20, 20);
    form.SetOnMouse([&](Controls::TControl&, const EventLoop::TMouseEvent& event) {
      formHeard.push_back(std::to_string(event.X) + "," + std::to_string(event.Y));
    });
  }
  ~InputRouting() override { Testing::UseHeadlessScreen(); }

  void Mouse(Forms::TForm& target, TMouseAction action, int x, int y) {
    screen.Events().Mouse(target, {action, EventLoop::TMouseButton::mbLeft, 0, x, y});
  }
  StdCtrls::TEdit& Edit(Forms::TForm& owner, int top) {
    auto* edit = new StdCtrls::TEdit(&owner);
    edit->SetParent(&owner);
    edit->SetBounds(0, top, 100, 20);
    return *edit;
  }

  Backends::THeadlessBackend& screen = Testing::UseHeadlessScreen();
  Forms::TForm form{nullptr};
  Forms::TForm other{nullptr};
  ExtCtrls::TPanel* panel = new ExtCtrls::TPanel(&form);
  TListener* inner = new TListener(&form);
  TListener* corner = new TListener(&form);
  std::vector<std::string> formHeard;
};

TEST_F(InputRouting, TheMouseGoesToTheDeepestControlUnderItInItsOwnPixels) {
  Mouse(form, TMouseAction::Move, 115, 65);
  Mouse(form, TMouseAction::Move, 5, 5);
  Mouse(form, TMouseAction::Move, 300, 200);  // on the form alone
  EXPECT_EQ(inner->Heard, (std::vector<std::string>{"1@5,5"}));
  EXPECT_EQ(corner->Heard, (std::vector<std::string>{"1@5,5"}));
  EXPECT_EQ(formHeard, (std::vector<std::string>{"300,200"}));
  // An invisible control is not under the mouse.
  inner->SetVisible(false);
  Mouse(form, TMouseAction::Move, 115, 65);
  EXPECT_EQ(inner->Heard.size(), 1u);
}

TEST_F(InputRouting, AHeldButtonKeepsTheMouseOnTheControlItWentDownOn) {
  Mouse(form, TMouseAction::Down, 115, 65);
  Mouse(form, TMouseAction::Move, 5, 5);
  Mouse(form, TMouseAction::Up, 300, 200);
  Mouse(form, TMouseAction::Move, 5, 5);
  EXPECT_EQ(inner->Heard, (std::vector<std::string>{"0@5,5", "1@-105,-55", "2@190,140"}));
  EXPECT_EQ(corner->Heard, (std::vector<std::string>{"1@5,5"}));
  // The control may go while the button is held: the form hears the rest.
  Mouse(form, TMouseAction::Down, 5, 5);
  delete corner;
  Mouse(form, TMouseAction::Up, 5, 5);
  EXPECT_EQ(formHeard, (std::vector<std::string>{"5,5"}));
}

TEST_F(InputRouting, AControlBeingDesignedLeavesTheMouseToItsForm) {
  inner->SetDesigning(true);
  Mouse(form, TMouseAction::Down, 115, 65);
  Mouse(form, TMouseAction::Up, 115, 65);
  EXPECT_TRUE(inner->Heard.empty());
  EXPECT_EQ(formHeard, (std::vector<std::string>{"115,65", "115,65"}));
}

TEST_F(InputRouting, APressChoosesTheFormAndTheControlThatTakeTheKeys) {
  StdCtrls::TEdit& first = Edit(form, 200);
  StdCtrls::TEdit& there = Edit(other, 0);
  other.SetActiveControl(&there);
  Mouse(form, TMouseAction::Down, 10, 210);
  EXPECT_EQ(Forms::Application().ActiveForm(), &form);
  EXPECT_EQ(form.ActiveControl(), &first);
  EXPECT_TRUE(first.Focused());
  EXPECT_FALSE(there.Focused()) << "its form does not take the keys";
  screen.Events().KeyPressed('a');
  EXPECT_EQ(first.Text(), "a");
  Mouse(other, TMouseAction::Down, 300, 200);  // on the form: its active control keeps the keys
  EXPECT_FALSE(first.Focused());
  EXPECT_TRUE(there.Focused());
  screen.Events().KeyPressed('b');
  EXPECT_EQ(there.Text(), "b");
  EXPECT_EQ(first.Text(), "a");
}

TEST_F(InputRouting, TabGoesRoundTheControlsThatTakeKeysAndTheFormHearsKeysFirst) {
  StdCtrls::TEdit& a = Edit(form, 160);
  StdCtrls::TEdit& hidden = Edit(form, 180);
  StdCtrls::TEdit& c = Edit(form, 200);
  hidden.SetVisible(false);
  Forms::Application().SetActiveForm(&form);
  std::vector<Controls::TControl*> visited;
  for (int i = 0; i < 3; ++i) {
    screen.Events().KeyPressed('\t');
    visited.push_back(form.ActiveControl());
  }
  screen.Events().KeyDown(EventLoop::vkTab, EventLoop::ssShift);
  visited.push_back(form.ActiveControl());
  EXPECT_EQ(visited, (std::vector<Controls::TControl*>{&a, &c, &a, &c}));
  // The form's own handler takes 'x'; the rest reach the control.
  form.SetOnKeyPress([](Controls::TControl&, char& key) {
    if (key == 'x')
      key = 0;
  });
  for (char key : std::string("xyx")) screen.Events().KeyPressed(key);
  EXPECT_EQ(c.Text(), "y");
  // A control that goes takes the keys with it.
  delete &c;
  EXPECT_EQ(form.ActiveControl(), nullptr);
  screen.Events().KeyPressed('z');
  EXPECT_EQ(a.Text(), "");
}

}  // namespace
