#include "assets/payload_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "assets/substitution_table.h"
#include "platform/file_stream.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

constexpr int64_t kHeader = 37;  // payloads start at an odd offset, as in a pack

// A file of a header, `payload` stored bytes and a trailer "TAIL".
struct PayloadFile {
  testing::TempFolder folder;
  std::string path;
  std::vector<uint8_t> stored;

  explicit PayloadFile(size_t payload, uint32_t seed = 1) {
    std::mt19937 random(seed);
    stored.resize(payload);
    for (uint8_t& b : stored) b = static_cast<uint8_t>(random());
    std::string bytes(kHeader, 'H');
    bytes.append(stored.begin(), stored.end());
    bytes += "TAIL";
    path = folder.Write("pack.tb", bytes);
  }
};

// `data` must be exactly the stored bytes mapped through the inverse table.
void ExpectDescrambled(const SubstitutionTable& table, const std::vector<uint8_t>& stored, const uint8_t* data,
                       size_t size) {
  size_t wrong = 0;
  size_t first_wrong = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != table.inverse[stored[i]] && wrong++ == 0) first_wrong = i;
  }
  EXPECT_EQ(wrong, 0u) << "first wrong byte at " << first_wrong << " of " << size;
}

TEST(PayloadReaderTest, ReadsEverySizeWholeAndEndsAfterThePayload) {
  const SubstitutionTable table = MakeSubstitutionTable("game");
  PayloadReadHelper helper;
  // Below, at and above the size that is shared, around whole blocks, many
  // blocks with a short last one.
  const size_t sizes[] = {1,
                          65537,
                          kSplitPayloadBytes - 1,
                          kSplitPayloadBytes,
                          kSplitPayloadBytes + 1,
                          2 * kPayloadBlockBytes,
                          2 * kPayloadBlockBytes + 1,
                          3 * 1024 * 1024 + 7};
  for (size_t size : sizes) {
    for (bool with_helper : {false, true}) {
      SCOPED_TRACE("size " + std::to_string(size) + (with_helper ? " with helper" : " alone"));
      PayloadFile file(size, static_cast<uint32_t>(size));
      FileStream stream;
      ASSERT_TRUE(stream.Open("", file.path.c_str(), kModeRead));
      ASSERT_EQ(stream.Seek(kHeader, SeekOrigin::kStart), kHeader);
      // Guard bytes on both sides of an unaligned buffer.
      std::vector<uint8_t> buffer(size + 2, 0xA5);
      ASSERT_TRUE(ReadDescrambled(stream, buffer.data() + 1, size, &table, with_helper ? &helper : nullptr));
      ExpectDescrambled(table, file.stored, buffer.data() + 1, size);
      EXPECT_EQ(buffer.front(), 0xA5);
      EXPECT_EQ(buffer.back(), 0xA5);
      char tail[5] = {};
      EXPECT_EQ(stream.Read(tail, 4), 4);
      EXPECT_STREQ(tail, "TAIL");
    }
  }
}

TEST(PayloadReaderTest, APayloadCutShortFailsWhereverItEndsAndTheHelperServesOnAfterwards) {
  const SubstitutionTable table = MakeSubstitutionTable("game");
  PayloadReadHelper helper;
  const size_t size = 2 * kSplitPayloadBytes;
  PayloadFile file(size);
  // The file holds the payload and 4 more bytes. Asking for more than that
  // cuts the last block; starting late cuts the blocks of the back half.
  struct Case {
    int64_t start;
    size_t wanted;
  };
  const Case cases[] = {{kHeader, size + 5}, {kHeader + static_cast<int64_t>(size) / 2 + 100, size}};
  for (const Case& c : cases) {
    FileStream stream;
    ASSERT_TRUE(stream.Open("", file.path.c_str(), kModeRead));
    ASSERT_EQ(stream.Seek(c.start, SeekOrigin::kStart), c.start);
    std::vector<uint8_t> buffer(c.wanted);
    EXPECT_FALSE(ReadDescrambled(stream, buffer.data(), c.wanted, &table, &helper)) << "from " << c.start;
  }
  FileStream stream;
  ASSERT_TRUE(stream.Open("", file.path.c_str(), kModeRead));
  ASSERT_EQ(stream.Seek(kHeader, SeekOrigin::kStart), kHeader);
  std::vector<uint8_t> buffer(size);
  ASSERT_TRUE(ReadDescrambled(stream, buffer.data(), size, &table, &helper));
  ExpectDescrambled(table, file.stored, buffer.data(), size);
}

TEST(PayloadReaderTest, AHelperThatHasGoneToSleepIsWokenOrLeftOut) {
  // Between payloads far apart the helper sleeps; the caller may then have
  // taken every block before it wakes, and must not wait for it or let it
  // touch the payload afterwards.
  const SubstitutionTable table = MakeSubstitutionTable("game");
  PayloadReadHelper helper;
  PayloadFile file(kSplitPayloadBytes + 3);
  FileStream stream;
  ASSERT_TRUE(stream.Open("", file.path.c_str(), kModeRead));
  for (int round = 0; round < 10; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(stream.Seek(kHeader, SeekOrigin::kStart), kHeader);
    std::vector<uint8_t> buffer(file.stored.size());
    ASSERT_TRUE(ReadDescrambled(stream, buffer.data(), buffer.size(), &table, &helper)) << "round " << round;
    ExpectDescrambled(table, file.stored, buffer.data(), buffer.size());
  }
}

TEST(PayloadReaderTest, ThreadsSharingOneHelperEachGetTheirOwnPayload) {
  // While one caller has the helper, the others read alone: every payload
  // must come out right whoever read which blocks.
  const SubstitutionTable table = MakeSubstitutionTable("shared");
  PayloadReadHelper helper;
  constexpr int kThreads = 4;
  std::vector<std::unique_ptr<PayloadFile>> files;
  for (int t = 0; t < kThreads; ++t) {
    files.push_back(std::make_unique<PayloadFile>(kSplitPayloadBytes + 4096 * t + t, static_cast<uint32_t>(t + 7)));
  }
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const PayloadFile& file = *files[t];
      std::vector<uint8_t> buffer(file.stored.size());
      FileStream stream;
      if (!stream.Open("", file.path.c_str(), kModeRead)) {
        ++failures[t];
        return;
      }
      for (int round = 0; round < 20; ++round) {
        stream.Seek(kHeader, SeekOrigin::kStart);
        std::fill(buffer.begin(), buffer.end(), 0);
        if (!ReadDescrambled(stream, buffer.data(), buffer.size(), &table, &helper)) ++failures[t];
        for (size_t i = 0; i < buffer.size(); ++i) {
          if (buffer[i] != table.inverse[file.stored[i]]) {
            ++failures[t];
            break;
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(PayloadReaderTest, MemoryStreamsAreReadAloneEvenWithAHelper) {
  const SubstitutionTable table = MakeSubstitutionTable("game");
  PayloadReadHelper helper;
  std::vector<uint8_t> stored(kSplitPayloadBytes * 2 + 3);
  std::mt19937 random(9);
  for (uint8_t& b : stored) b = static_cast<uint8_t>(random());
  FileStream stream;
  ASSERT_TRUE(stream.OpenMemory(stored.data(), static_cast<int64_t>(stored.size()), kModeRead));
  std::vector<uint8_t> buffer(stored.size());
  ASSERT_TRUE(ReadDescrambled(stream, buffer.data(), buffer.size(), &table, &helper));
  ExpectDescrambled(table, stored, buffer.data(), buffer.size());
  EXPECT_EQ(stream.Tell(), static_cast<int64_t>(stored.size()));
}

}  // namespace
}  // namespace vorlax
