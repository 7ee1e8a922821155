#include "TarselRuntime/Debugging/WeakRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace TarselRuntime;

namespace {
struct Table {
  std::string name;
};

std::vector<std::string> namesOf(const std::vector<std::shared_ptr<Table>> &tables) {
  std::vector<std::string> names;
  for (const auto &t : tables)
    names.push_back(t->name);
  return names;
}
} // namespace

TEST(WeakRegistryTest, ReleasedObjectsDropOutInRegistrationOrder) {
  WeakRegistry<Table> registry;
  auto a = std::make_shared<Table>(Table{"A"});
  auto b = std::make_shared<Table>(Table{"B"});
  auto c = std::make_shared<Table>(Table{"C"});
  registry.registerObject(a);
  registry.registerObject(b);
  registry.registerObject(c);
  b.reset();
  EXPECT_EQ(namesOf(registry.allValues()), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(registry.entryCount(), 2u);
}

TEST(WeakRegistryTest, RegistryDoesNotKeepObjectsAlive) {
  WeakRegistry<Table> registry;
  std::weak_ptr<Table> watched;
  {
    auto a = std::make_shared<Table>(Table{"A"});
    watched = a;
    registry.registerObject(a);
    registry.registerObject(std::make_shared<Table>(Table{"temporary"}));
  }
  EXPECT_TRUE(watched.expired());
  EXPECT_TRUE(registry.allValues().empty());
  EXPECT_EQ(registry.entryCount(), 0u);
}

TEST(WeakRegistryTest, RegisteringDropsDeadEntriesAndKeepsDuplicates) {
  WeakRegistry<Table> registry;
  auto a = std::make_shared<Table>(Table{"A"});
  auto dead = std::make_shared<Table>(Table{"dead"});
  registry.registerObject(dead);
  registry.registerObject(a);
  dead.reset();
  registry.registerObject(a);
  EXPECT_EQ(registry.entryCount(), 2u);
  EXPECT_EQ(namesOf(registry.allValues()), (std::vector<std::string>{"A", "A"}));
}

TEST(WeakRegistryTest, ConcurrentRegistrationAndReleaseKeepTheLiveObjects) {
  WeakRegistry<Table> registry;
  std::vector<std::shared_ptr<Table>> kept(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        auto table = std::make_shared<Table>(Table{std::to_string(t) + "/" + std::to_string(i)});
        registry.registerObject(table);
        if (i == 100)
          kept[t] = table;
        registry.allValues();
      }
    });
  for (auto &thread : threads)
    thread.join();
  std::vector<std::string> names = namesOf(registry.allValues());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0/100", "1/100", "2/100", "3/100"}));
}

TEST(NDArrayLifetimeGuardTest, GuardKeepsArraysAliveInOrder) {
  std::weak_ptr<NDArraySharedStorageBox> firstBox;
  std::optional<NDArrayLifetimeGuard> copy;
  {
    const NDArray first = NDArray::fromScalars<float>({1, 2}, {2});
    const NDArray second = NDArray::fromScalars<int32_t>({7}, {1});
    firstBox = first.storage().box();
    NDArrayLifetimeGuard guard({SharedNDArray(first.storage(), first.layout()),
                                SharedNDArray(second.storage(), second.layout())});
    copy = guard;
  }
  ASSERT_FALSE(firstBox.expired());
  const std::vector<SharedNDArray> &tensors = copy->tensors();
  ASSERT_EQ(tensors.size(), 2u);
  EXPECT_EQ(tensors[0].storage().box(), firstBox.lock());
  EXPECT_EQ(tensors[0].view<float>()._start()[1], 2.0f);
  EXPECT_EQ(tensors[1].view<int32_t>()._start()[0], 7);
  copy.reset();
  EXPECT_TRUE(firstBox.expired());
}
