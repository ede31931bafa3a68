// The role slots: one adapter per keyword, the latest registered, read as empty once gone.

#include "mediation/network_roles.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "sim/testing.h"

namespace fps {
namespace {

class BannerStandIn : public Component, public BannerRole {
 public:
  bool banner_available() override { return true; }
  void show_banner() override {}
  void hide_banner() override {}
  void load_banner() override {}
};

TEST(NetworkRolesTest, AKeywordsSlotHoldsItsLatestAdapterUntilThatOneIsGone) {
  TestRuntime rt;
  Ref<BannerStandIn> first = create_object("first")->add_component<BannerStandIn>();
  Ref<BannerStandIn> second = create_object("second")->add_component<BannerStandIn>();
  RoleSlots<BannerRole>& slots = NetworkRoles::banner;
  EXPECT_EQ(slots.find("fb"), nullptr);

  slots.set("fb", first);
  slots.set("irns", first);
  slots.set("fb", second);
  EXPECT_EQ(slots.find("fb"), static_cast<BannerRole*>(second.get()));
  EXPECT_EQ(slots.find("irns"), static_cast<BannerRole*>(first.get()));
  EXPECT_EQ(slots.find("fb "), nullptr);  // keywords match exactly

  // A destroyed adapter leaves its slot empty; the earlier one does not come back.
  destroy(second->object().ref());
  rt.step();
  EXPECT_EQ(slots.find("fb"), nullptr);
  EXPECT_EQ(slots.find("irns"), static_cast<BannerRole*>(first.get()));
}

TEST(NetworkRolesTest, EveryRuntimeStartsWithEmptySlots) {
  TestRuntime rt;
  Ref<BannerStandIn> adapter = create_object("adapter")->add_component<BannerStandIn>();
  NetworkRoles::banner->set("fb", adapter);
  TestRuntime next;
  EXPECT_EQ(NetworkRoles::banner->find("fb"), nullptr);
}

}  // namespace
}  // namespace fps
