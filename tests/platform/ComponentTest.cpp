#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "AllocationSweep.hpp"
#include "core/NameTable.hpp"

#include "vcl/Classes.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Testing.hpp"

using Classes::TComponent;

namespace {

// Counts its own destruction, so a test sees each owned component freed exactly once.
class TCounted : public TComponent {
 public:
  TCounted(TComponent* owner, int& destroyed) : TComponent(owner), FDestroyed(destroyed) {}
  ~TCounted() override { ++FDestroyed; }

 private:
  int& FDestroyed;
};

}  // namespace

TEST(Ownership, AnOwnerFreesWhatItOwnsOnce) {
  int destroyed = 0;
  auto* owner = new TComponent(nullptr);
  new TCounted(owner, destroyed);
  auto* middle = new TCounted(owner, destroyed);
  new TCounted(middle, destroyed);
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete owner;
  EXPECT_EQ(destroyed, 3);
}

TEST(Ownership, AComponentFreedFirstLeavesItsOwner) {
  int destroyed = 0;
  TComponent owner(nullptr);
  auto* child = new TCounted(&owner, destroyed);
  EXPECT_EQ(child->Owner(), &owner);
  delete child;
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(destroyed, 1);
}

// One name finds one component of a form: names are unique, case aside, through every level of
// owners and against the topmost owner's own name, whichever side is renamed.
TEST(Ownership, NamesAreIdentifiersAndUniqueInTheWholeTree) {
  TComponent form(nullptr);
  form.SetName("Form1");
  auto* a = new TComponent(&form);
  auto* panel = new TComponent(&form);
  auto* inner = new TComponent(panel);
  a->SetName("Horolan1");
  panel->SetName("Panel1");
  for (const char* taken : {"horolan1", "FORM1", "panel1"}) {
    SCOPED_TRACE(taken);
    EXPECT_THROW(inner->SetName(taken), Classes::EComponentError);
  }
  EXPECT_THROW(inner->SetName("1st"), Classes::EComponentError);
  EXPECT_THROW(inner->SetName("with blank"), Classes::EComponentError);
  EXPECT_TRUE(inner->Name().IsEmpty());
  inner->SetName("Horolan2");
  EXPECT_THROW(a->SetName("Horolan2"), Classes::EComponentError);
  EXPECT_THROW(form.SetName("HOROLAN2"), Classes::EComponentError);
  EXPECT_EQ(form.Name(), "Form1");
  try {
    a->SetName("Form1");
    ADD_FAILURE() << "took the form's name";
  } catch (const Classes::EComponentError& error) {
    EXPECT_STREQ(error.what(), "Form1 is already the name of the TComponent that holds it");
  }
  a->SetName("HOROLAN1");  // its own name in other letters
  form.SetName("form1");
  EXPECT_EQ(panel->FindComponent("horolan2"), inner);
}

// Names are found through the owner's index, whatever happened to them: renamed, in another
// case, moved to another owner, or gone from the middle of the list.
TEST(Ownership, AnOwnerFindsWhatItOwnsByNameWhateverHappenedToIt) {
  TComponent owner(nullptr);
  TComponent other(nullptr);
  std::vector<TComponent*> made;
  for (const char* name : {"First", "Second", "Third", "Fourth"}) {
    made.push_back(new TComponent(&owner));
    made.back()->SetName(name);
  }
  made[1]->SetName("Renamed");
  made[2]->SetName("THIRD");  // the case alone
  delete made[0];             // from the front: a gap that the next listing closes
  other.InsertComponent(made[3]);
  struct TCase {
    const TComponent* Owner;
    std::string_view Name;
    const TComponent* Found;
  };
  const TCase cases[] = {
      {&owner, "renamed", made[1]}, {&owner, "Second", nullptr}, {&owner, "third", made[2]},
      {&owner, "First", nullptr},   {&owner, "Fourth", nullptr}, {&other, "FOURTH", made[3]},
      {&owner, "", nullptr},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Owner->FindComponent(c.Name), c.Found) << c.Name;
  EXPECT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(std::vector<TComponent*>(owner.Components().begin(), owner.Components().end()),
            (std::vector<TComponent*>{made[1], made[2]}));
  // The index and the list agree after the gap closed: the one left in front goes too.
  delete made[1];
  EXPECT_EQ(owner.FindComponent("Renamed"), nullptr);
  EXPECT_EQ(std::vector<TComponent*>(owner.Components().begin(), owner.Components().end()),
            (std::vector<TComponent*>{made[2]}));
  // A component that joins with a name taken is refused, and stays where it was.
  auto* taken = new TComponent(&other);
  EXPECT_THROW(taken->SetName("fourth"), Classes::EComponentError);
  taken->SetName("Third");
  EXPECT_THROW(owner.InsertComponent(taken), Classes::EComponentError);
  EXPECT_EQ(taken->Owner(), &other);
}

// Enough components for the index to grow many times and its names to crowd together; leaving
// and renaming in a shuffled order must never hide a name that is still there.
TEST(Ownership, ALargeIndexFindsEveryNameThroughGrowthLeavesAndRenames) {
  constexpr int Count = 5000;
  TComponent owner(nullptr);
  std::vector<TComponent*> made;
  for (int i = 0; i < Count; ++i) {
    made.push_back(new TComponent(&owner));
    made.back()->SetName(System::AnsiString("Part" + std::to_string(i)));
  }
  std::vector<int> order(Count);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(24));
  std::vector<std::string> names(Count);
  for (int i = 0; i < Count; ++i) names[i] = "Part" + std::to_string(i);
  for (int k = 0; k < Count; ++k) {
    const int i = order[k];
    if (k % 3 == 0) {
      delete made[i];
      made[i] = nullptr;
    } else if (k % 3 == 1) {
      names[i] = "Moved" + std::to_string(i);
      made[i]->SetName(System::AnsiString(names[i]));
    }
  }
  int wrong = 0;
  for (int i = 0; i < Count; ++i) {
    std::string upper = names[i];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (owner.FindComponent(upper) != made[i])
      ++wrong;
    if (made[i] != nullptr && names[i] != "Part" + std::to_string(i) &&
        owner.FindComponent("Part" + std::to_string(i)) != nullptr) {
      ++wrong;  // the old name of one renamed
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(owner.ComponentCount(), Count - (Count + 2) / 3);
}

// An owner told how many will join takes them, named, without growing its list or index again
// (a form read whole asks so); once it has freed them all, their names are free and the index
// takes new ones from empty.
TEST(Ownership, AnOwnerMadeReadyForManyTakesThemAtOnceAndIsWholeAfterFreeingThem) {
  constexpr int Count = 3000;
  TComponent owner(nullptr);
  std::vector<TComponent*> loose;
  for (int i = 0; i < Count; ++i) {
    loose.push_back(new TComponent(nullptr));
    loose.back()->SetName(System::AnsiString("Part" + std::to_string(i)));
  }
  SweepAllocationFailures([&] { owner.ReserveComponents(Count); },
                          [&] { EXPECT_EQ(owner.ComponentCount(), 0); });
  const std::int64_t before = Testing::AllocationsMade();
  for (TComponent* component : loose) owner.InsertComponent(component);
  EXPECT_EQ(Testing::AllocationsMade() - before, 0);
  ASSERT_EQ(owner.ComponentCount(), Count);
  EXPECT_EQ(owner.FindComponent("PART2999"), loose.back());

  owner.DestroyComponents();
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(owner.FindComponent("Part0"), nullptr);
  for (int i = 0; i < 40; ++i) {
    auto* again = new TComponent(&owner);
    again->SetName(System::AnsiString("Part" + std::to_string(i)));  // the freed names
    EXPECT_EQ(owner.FindComponent("part" + std::to_string(i)), again);
  }
}

// Two names of a form of 400,000 labels whose hashes are the same: the index tells them apart
// by their letters, so neither hides the other, neither is refused as the other's duplicate, and
// either leaves without taking the other along.
TEST(Ownership, NamesThatShareAHashAreToldApartByTheirLetters) {
  constexpr std::string_view First = "Horolan3141";
  constexpr std::string_view Second = "Horolan23904";
  ASSERT_EQ(Platform::FoldedNameHash(First), Platform::FoldedNameHash(Second));
  ASSERT_EQ(Platform::FoldedNameHash(First), Platform::FoldedNameHash("HOROLAN3141"));
  TComponent owner(nullptr);
  auto* first = new TComponent(&owner);
  first->SetName(System::AnsiString(First));
  auto* second = new TComponent(&owner);
  second->SetName(System::AnsiString(Second));  // not refused as First's duplicate
  auto* other = new TComponent(&owner);
  EXPECT_THROW(other->SetName("horolan23904"), Classes::EComponentError);
  EXPECT_EQ(owner.FindComponent("HOROLAN3141"), first);
  EXPECT_EQ(owner.FindComponent("horolan23904"), second);
  // The first filed leaves: the one that shares its hash moves up in its place and is found.
  delete first;
  EXPECT_EQ(owner.FindComponent(First), nullptr);
  EXPECT_EQ(owner.FindComponent(Second), second);
  other->SetName(System::AnsiString(First));
  second->SetName("Renamed");
  EXPECT_EQ(owner.FindComponent(First), other);
  EXPECT_EQ(owner.FindComponent(Second), nullptr);
}

// The index files components by their places in the owner's list; when the list closes the gaps
// of those gone, each is found, renamed and taken out at its new place.
TEST(Ownership, NamesAreFoundAtTheirNewPlacesOnceTheListClosesItsGaps) {
  TComponent owner(nullptr);
  std::vector<TComponent*> made;
  for (int i = 0; i < 9; ++i) {
    made.push_back(new TComponent(&owner));
    made.back()->SetName(System::AnsiString("Part" + std::to_string(i)));
  }
  for (int i : {0, 3, 4, 7}) {
    delete made[i];
    made[i] = nullptr;
  }
  ASSERT_EQ(owner.Components().size(), 5u);  // the gaps closed: the rest moved down
  made[5]->SetName("Moved5");
  delete made[6];
  made[6] = nullptr;
  new TComponent(&owner);  // unnamed, at the end
  struct TCase {
    std::string_view Name;
    const TComponent* Found;
  };
  const TCase cases[] = {
      {"Part1", made[1]}, {"part2", made[2]}, {"Part5", nullptr}, {"MOVED5", made[5]},
      {"Part6", nullptr}, {"Part8", made[8]}, {"Part0", nullptr}, {"Part7", nullptr},
  };
  for (const TCase& c : cases) EXPECT_EQ(owner.FindComponent(c.Name), c.Found) << c.Name;
  ASSERT_EQ(owner.Components().size(), 5u);
  for (const TCase& c : cases) EXPECT_EQ(owner.FindComponent(c.Name), c.Found) << c.Name;
}

// The index holds places in 32 bits: an owner asked to make ready for more components than it
// can file refuses at once, whatever the count (none wraps round to a small one), and is left as
// it was.
TEST(Ownership, AnOwnerRefusesToMakeReadyForMoreComponentsThanItCanFile) {
  constexpr std::size_t Most = Platform::TNameTable::MostItems;
  TComponent owner(nullptr);
  auto* named = new TComponent(&owner);
  named->SetName("Named");
  std::vector<std::size_t> counts = {Most, Most + 1, static_cast<std::size_t>(-1)};
  if constexpr (sizeof(std::size_t) > 4)
    counts.push_back(static_cast<std::size_t>((std::uint64_t{1} << 32) + 2));  // 2 in 32 bits
  for (const std::size_t count : counts) {
    SCOPED_TRACE(count);
    const std::int64_t before = Testing::AllocationsMade();
    try {
      owner.ReserveComponents(count);
      ADD_FAILURE() << "made ready";
    } catch (const Classes::EComponentError& error) {
      EXPECT_EQ(error.what(), "a component owns at most " + std::to_string(Most) + " components");
    }
    EXPECT_EQ(Testing::AllocationsMade() - before, 0);
  }
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.FindComponent("named"), named);
  auto* more = new TComponent(&owner);
  more->SetName("More");
  EXPECT_EQ(owner.FindComponent("MORE"), more);
}

// Memory running out in a rename or a join changes nothing: the old name is found still.
TEST(Ownership, RunningOutOfMemoryInARenameOrAJoinChangesNothing) {
  TComponent owner(nullptr);
  auto* component = new TComponent(&owner);
  component->SetName("Before");
  SweepAllocationFailures([&] { component->SetName("After"); },
                          [&] {
                            EXPECT_EQ(owner.FindComponent("Before"), component);
                            EXPECT_EQ(owner.FindComponent("After"), nullptr);
                          });
  EXPECT_EQ(owner.FindComponent("After"), component);
  TComponent loose(nullptr);
  loose.SetName("Loose");
  SweepAllocationFailures([&] { owner.InsertComponent(&loose); },
                          [&] {
                            EXPECT_EQ(loose.Owner(), nullptr);
                            EXPECT_EQ(owner.FindComponent("Loose"), nullptr);
                            EXPECT_EQ(owner.ComponentCount(), 1);
                          });
  owner.RemoveComponent(&loose);
}

namespace {

// Keeps a log of what it is told of, and asks to hear of its fellows when `watch` says so.
class TListener : public TComponent {
 public:
  TListener(TComponent* owner, bool watch, std::vector<std::string>& log)
      : TComponent(owner), FLog(log) {
    if (watch)
      WatchFellowComponents();
  }
  void Notification(TComponent* component, Classes::TOperation operation) override {
    FLog.push_back(std::string(Name().View()) +
                   (operation == Classes::TOperation::opInsert ? " +" : " -") +
                   std::string(component->Name().View()));
  }

 private:
  std::vector<std::string>& FLog;
};

}  // namespace

// An owner hears of what joins and leaves it; of the others only those that asked do.
TEST(Ownership, OnlyTheOwnerAndThoseThatAskHearOfTheirFellows) {
  std::vector<std::string> log;
  TListener owner(nullptr, false, log);
  owner.SetName("Owner");
  auto* watcher = new TListener(&owner, true, log);
  watcher->SetName("Watcher");
  auto* quiet = new TListener(&owner, false, log);
  quiet->SetName("Quiet");
  auto* fellow = new TComponent(nullptr);
  fellow->SetName("Fellow");
  log.clear();
  owner.InsertComponent(fellow);
  delete fellow;
  EXPECT_THAT(log, testing::ElementsAre("Owner +Fellow", "Watcher +Fellow", "Watcher -Fellow",
                                        "Owner -Fellow"));
  log.clear();
  delete watcher;  // it has left: no more news for it
  delete quiet;
  EXPECT_THAT(log, testing::ElementsAre("Owner -Watcher", "Owner -Quiet"));
}

TEST(Ownership, ObjectsStartZeroFilled) {
  // Storage from the platform is zeroed before any constructor runs.
  void* block = System::TObject::operator new(64);
  const auto* bytes = static_cast<const unsigned char*>(block);
  EXPECT_TRUE(std::all_of(bytes, bytes + 64, [](unsigned char b) { return b == 0; }));
  System::TObject::operator delete(block);
}

// The designer puts a form it edits in the design state: everything it owns is designed with
// it, also what joins it later, until the form leaves the state again.
TEST(Ownership, TheDesignStateReachesEverythingOwnedNowAndLater) {
  TComponent form(nullptr);
  auto* before = new TComponent(&form);
  auto* inner = new TComponent(before);
  form.SetDesigning(true);
  auto* after = new TComponent(&form);
  for (const TComponent* c : {&form, before, inner, after}) {
    EXPECT_NE(c->ComponentState() & Classes::csDesigning, 0);
  }
  form.SetDesigning(false);
  for (const TComponent* c : {&form, before, inner, after}) {
    EXPECT_EQ(c->ComponentState() & Classes::csDesigning, 0);
  }
}

TEST(Registry, ClassesAreFoundByNameUntilUnregistered) {
  EXPECT_EQ(Classes::GetClass("TTimer"), nullptr);
  Classes::RegisterClass(ExtCtrls::TTimer::ClassInfo);
  EXPECT_EQ(&Classes::FindClass("TTimer"), &ExtCtrls::TTimer::ClassInfo);
  EXPECT_EQ(Classes::GetClass("ttimer"), &ExtCtrls::TTimer::ClassInfo);
  EXPECT_EQ(Classes::RegisteredClasses().back(), &ExtCtrls::TTimer::ClassInfo);
  Classes::UnRegisterClass(ExtCtrls::TTimer::ClassInfo);
  EXPECT_THROW(Classes::FindClass("TTimer"), Classes::EClassNotFound);
}

TEST(Registry, RegisterComponentsFillsOnePageWithExactlyTheClassesGiven) {
  const Classes::TComponentClass classes[] = {&ExtCtrls::TTimer::ClassInfo, &TComponent::ClassInfo};
  Classes::RegisterComponents("System", classes, 0);
  ASSERT_EQ(Classes::PalettePages().size(), 1u);
  EXPECT_EQ(Classes::PalettePages()[0].Name, "System");
  EXPECT_EQ(Classes::PalettePages()[0].Classes,
            System::TList<Classes::TComponentClass>{&ExtCtrls::TTimer::ClassInfo});
  EXPECT_EQ(Classes::GetClass("TComponent"), nullptr);

  Classes::RegisterComponents("System", classes, 0);  // a repeat changes nothing
  EXPECT_EQ(Classes::PalettePages()[0].Classes.size(), 1u);

  Classes::UnRegisterComponent(ExtCtrls::TTimer::ClassInfo);
  EXPECT_TRUE(Classes::PalettePages().empty());
  EXPECT_EQ(Classes::GetClass("TTimer"), nullptr);
}

TEST(Registry, OnlyComponentClassesGoOnThePalette) {
  const Classes::TComponentClass classes[] = {&Classes::TPersistent::ClassInfo};
  EXPECT_THROW(Classes::RegisterComponents("Utilities", classes, 0), Classes::EComponentError);
  EXPECT_TRUE(Classes::PalettePages().empty());
  EXPECT_EQ(Classes::GetClass("TPersistent"), nullptr);
}
