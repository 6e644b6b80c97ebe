/*
 * Runs WindowsProvider against a fake kernel32, so the tests need no Windows system. The fake
 * hands out real memory, records the size of each request and keeps the live blocks in a map; its
 * public fields set the answers and switch on faults. Tests set those fields, call the provider,
 * and compare the zone, the failure reason or the allocation record. After each test the fixture
 * checks that no block is left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "local_timezone/local_timezone_exception.h"
#include "local_timezone/windows_provider.h"

namespace meridale {
namespace {

// kernel32 as the provider sees it: a heap of real blocks, a time-zone key and a home region.
class FakeKernel32 final : public Kernel32 {
 public:
  std::u16string keyName;
  // The provider takes any value but kTimeZoneIdInvalid as success.
  std::uint32_t dynamicResult = 0;
  bool allocationFails = false;
  bool regionAllocationFails = false;
  // none: the GetUserDefaultGeoName export is missing.
  std::optional<std::u16string> region;
  bool geoNameThrows = false;
  bool geoNameBindingThrows = false;
  std::int32_t geoNameCount = -1;  // -1: the region's length

  std::vector<std::size_t> allocations;  // sizes asked for
  int frees = 0;

  Heap GetProcessHeap() override { return &heapTag_; }
  void* HeapAlloc(Heap heap, std::uint32_t flags, std::size_t bytes) override {
    EXPECT_EQ(heap, &heapTag_);
    EXPECT_EQ(flags, kHeapZeroMemory);
    allocations.push_back(bytes);
    // The size tells the two reads apart: the structure's size means the key, any other size the
    // region buffer. A failed request is still recorded in allocations.
    if (bytes == kDynamicTimeZoneInformationSize ? allocationFails : regionAllocationFails)
      return nullptr;
    auto block = std::make_unique<std::vector<unsigned char>>(bytes, 0);
    void* address = block->data();
    // Moving the pointer into the map does not move the bytes, so the address stays valid as key
    // until HeapFree erases the entry.
    blocks_[address] = std::move(block);
    return address;
  }
  void HeapFree(Heap heap, std::uint32_t flags, void* block) override {
    EXPECT_EQ(heap, &heapTag_);
    EXPECT_EQ(flags, 0u);
    // Erasing releases the memory. A second free, or an address that was not handed out, erases
    // nothing and fails the check.
    EXPECT_EQ(blocks_.erase(block), 1u) << "freed a block that is not live";
    ++frees;
  }
  std::uint32_t GetDynamicTimeZoneInformation(void* block) override {
    EXPECT_EQ(blocks_.at(block)->size(), kDynamicTimeZoneInformationSize);
    // No terminator is written; for a shorter key the zeroed block supplies it.
    write(block, kTimeZoneKeyNameOffset, keyName, kTimeZoneKeyNameUnits);
    // Bytes right after the field, so a read past it would show.
    std::memset(static_cast<char*>(block) + kTimeZoneKeyNameOffset + 256, 'X', 4);
    return dynamicResult;
  }
  bool hasGetUserDefaultGeoName() override {
    // Thrown from the check for the export, which the provider calls outside its try block, unlike
    // the error of geoNameThrows.
    if (geoNameBindingThrows) throw std::runtime_error("binding layer broke");
    return region.has_value();
  }
  std::int32_t GetUserDefaultGeoName(char16_t* buffer, std::int32_t units) override {
    EXPECT_EQ(units, 16);
    if (geoNameThrows) throw std::runtime_error("GetUserDefaultGeoName failed");
    // region must hold a value here. The provider ensures that by asking hasGetUserDefaultGeoName
    // first.
    write(buffer, 0, *region, 16);
    // By default the count is the text's length plus one for a terminator, so "CA" gives 3.
    return geoNameCount >= 0 ? geoNameCount : static_cast<std::int32_t>(region->size() + 1);
  }

  std::size_t liveBlocks() const { return blocks_.size(); }

 private:
  static void write(void* block, std::size_t offset, const std::u16string& text,
                    std::size_t maxUnits) {
    // A failed ASSERT returns at once, so text that is too long is not copied past its field.
    ASSERT_LE(text.size(), maxUnits);
    std::memcpy(static_cast<char*>(block) + offset, text.data(), text.size() * 2);
  }

  int heapTag_ = 0;
  std::map<void*, std::unique_ptr<std::vector<unsigned char>>> blocks_;
};

class WindowsProviderTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(kernel32.liveBlocks(), 0u) << "a heap block leaked"; }

  // Returns the reason of the expected failure. A resolve that succeeds is recorded as a test
  // failure and gives an empty string; exceptions of other types go on to the test.
  std::string failureReason() {
    try {
      provider.resolve();
    } catch (const LocalTimezoneUnavailableException& e) {
      EXPECT_EQ(e.platform(), "windows");
      return e.reason();
    }
    ADD_FAILURE() << "resolve did not fail";
    return {};
  }

  // Declared before the provider, which keeps a reference to it, so the fake is built first and
  // destroyed last.
  FakeKernel32 kernel32;
  WindowsProvider provider{kernel32};
};

TEST_F(WindowsProviderTest, ResolvesKeyAndRegion) {
  struct Case {
    std::u16string key;
    std::optional<std::u16string> region;
    std::string name, id, text;
  };
  // "CA" and "BH" have rows of their own, while "US", "244", "ZZ" and a missing region fall back
  // to the key's world entry. For "BH" the table gives "Asia/Bahrain", which is then replaced by
  // its current name "Asia/Qatar".
  const Case cases[] = {
      {u"Eastern Standard Time", u"CA", "America/Toronto", "America/Toronto",
       "NamedLocalTimezone(America/Toronto, raw: Eastern Standard Time)"},
      {u"Eastern Standard Time", u"US", "America/New_York", "America/New_York", ""},
      {u"Eastern Standard Time", std::nullopt, "America/New_York", "America/New_York", ""},
      {u"Eastern Standard Time", u"244", "America/New_York", "America/New_York", ""},
      {u"Arab Standard Time", u"BH", "Asia/Bahrain", "Asia/Qatar",
       "NamedLocalTimezone(Asia/Qatar, name: Asia/Bahrain, raw: Arab Standard Time)"},
      {u"India Standard Time", u"IN", "Asia/Calcutta", "Asia/Kolkata",
       "NamedLocalTimezone(Asia/Kolkata, name: Asia/Calcutta, raw: India Standard Time)"},
      {u"UTC", std::nullopt, "Etc/UTC", "Etc/UTC", "NamedLocalTimezone(Etc/UTC, raw: UTC)"},
      {u"Arabian Standard Time", u"ZZ", "Etc/GMT-4", "Etc/GMT-4", ""},
  };
  for (const auto& c : cases) {
    kernel32.keyName = c.key;
    kernel32.region = c.region;
    const auto zone = provider.resolve();
    EXPECT_EQ(zone.name(), c.name);
    EXPECT_EQ(zone.id(), c.id);
    // The keys are plain ASCII, so copying unit by unit gives the same text as the provider's
    // UTF-8.
    EXPECT_EQ(zone.raw(), std::string(c.key.begin(), c.key.end()));
    // An empty text means the case does not check toString.
    if (!c.text.empty()) {
      EXPECT_EQ(zone.toString(), c.text);
    }
  }
  // Counts over all cases together: each recorded allocation must have been freed once.
  EXPECT_EQ(kernel32.frees, static_cast<int>(kernel32.allocations.size()));
}

TEST_F(WindowsProviderTest, TwoReadsAreEqualWithEqualHashes) {
  kernel32.keyName = u"W. Europe Standard Time";
  kernel32.region = u"DE";
  const auto first = provider.resolve();
  const auto second = provider.resolve();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.hash(), second.hash());
  EXPECT_EQ(std::hash<NamedLocalTimezone>{}(first), std::hash<NamedLocalTimezone>{}(second));
  // Only the id differs here, which shows that equality takes it into account.
  EXPECT_NE(first, NamedLocalTimezone("W. Europe Standard Time", "Europe/Berlin", "Europe/Rome"));
}

TEST_F(WindowsProviderTest, FieldsFilledToTheLastUnitAreUsedWhole) {
  // 128 units take all 256 bytes of the field, so no zero ends them. The fake writes 'X' bytes
  // right behind, and reading one unit too many would add a character to the result.
  kernel32.keyName = std::u16string(128, u'K');
  // Here the fake returns 17 for a buffer of 16 units, and the text must still stop at 16.
  kernel32.region = std::u16string(16, u'R');
  EXPECT_EQ(provider.readTimeZoneKeyName(), std::string(128, 'K'));
  EXPECT_EQ(provider.readRegion(), std::string(16, 'R'));
}

TEST_F(WindowsProviderTest, Failures) {
  // No region is set yet, so this first failure makes a single allocation, for the key.
  kernel32.keyName = u"Mars Standard Time";
  EXPECT_EQ(failureReason(),
            "no CLDR mapping for the Windows zone key \"Mars Standard Time\" (bundled CLDR 48)");

  kernel32.keyName = u"";
  kernel32.region = u"DE";
  EXPECT_EQ(failureReason(), "GetDynamicTimeZoneInformation reported an empty key name");
  // One allocation comes from the failure above and one from this key read. Asking for the region
  // as well would have made it three.
  EXPECT_EQ(kernel32.allocations.size(), 2u) << "the region is read only after a key";

  kernel32.keyName = u"UTC";
  // The key is valid this time, so the failure can only come from the returned value.
  kernel32.dynamicResult = Kernel32::kTimeZoneIdInvalid;
  EXPECT_EQ(failureReason(), "GetDynamicTimeZoneInformation returned TIME_ZONE_ID_INVALID");

  const int freesBefore = kernel32.frees;
  kernel32.allocationFails = true;
  EXPECT_EQ(failureReason(), "HeapAlloc could not allocate DYNAMIC_TIME_ZONE_INFORMATION");
  // The provider must not call HeapFree for the null block.
  EXPECT_EQ(kernel32.frees, freesBefore) << "nothing to free";
}

TEST_F(WindowsProviderTest, ExceptionText) {
  const LocalTimezoneUnavailableException e(
      "windows", "GetDynamicTimeZoneInformation reported an empty key name");
  const std::string text =
      "LocalTimezoneUnavailableException: No IANA timezone could be resolved on windows: "
      "GetDynamicTimeZoneInformation reported an empty key name";
  EXPECT_EQ(e.toString(), text);
  // what() must give the same full text as toString, including the type name in front.
  EXPECT_STREQ(e.what(), text.c_str());
}

TEST_F(WindowsProviderTest, RegionTroubleFallsBackToTheKeyTable) {
  kernel32.keyName = u"Eastern Standard Time";
  struct Case {
    const char* what;
    std::function<void(FakeKernel32&)> set;
    // 1 means the region buffer was not even requested; 2 means it was, and the fault came at or
    // after that request.
    std::size_t allocations;
  };
  const Case cases[] = {
      {"export missing", [](FakeKernel32& k) { k.region.reset(); }, 1},
      {"buffer not allocatable", [](FakeKernel32& k) { k.regionAllocationFails = true; }, 2},
      {"call throws", [](FakeKernel32& k) { k.geoNameThrows = true; }, 2},
      {"count 0", [](FakeKernel32& k) { k.geoNameCount = 0; }, 2},
  };
  for (const auto& c : cases) {
    // Everything is reset so that just one fault is active per case. With "CA" a working region
    // would give "America/Toronto", so "America/New_York" proves that the region was dropped.
    kernel32.region = u"CA";
    kernel32.regionAllocationFails = false;
    kernel32.geoNameThrows = false;
    kernel32.geoNameCount = -1;
    kernel32.allocations.clear();
    c.set(kernel32);
    EXPECT_EQ(provider.resolve().id(), "America/New_York") << c.what;
    EXPECT_EQ(kernel32.allocations.size(), c.allocations) << c.what;
    EXPECT_EQ(kernel32.liveBlocks(), 0u) << c.what;
  }
}

TEST_F(WindowsProviderTest, OtherBindingErrorsPassThrough) {
  // The region stays unset, since the fake throws before looking at it.
  kernel32.keyName = u"Eastern Standard Time";
  kernel32.geoNameBindingThrows = true;
  EXPECT_THROW(
      {
        try {
          // The inner catch singles out the provider's own exception type, so a wrapped error is
          // reported as such. The binding's runtime_error passes it by and reaches EXPECT_THROW.
          provider.resolve();
        } catch (const LocalTimezoneUnavailableException&) {
          ADD_FAILURE() << "wrapped";
        }
      },
      std::runtime_error);
}

}  // namespace
}  // namespace meridale
