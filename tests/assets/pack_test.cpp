/*
 * Tests of the pack files that the scan reads and PackWriter writes. A file named with a prefix, a
 * hyphen and a number holds records that each start with magic, kind and length words. Asset
 * records go on with the id, type and size, zeroed unused words, two NUL-ended names masked by XOR
 * (file name, then symbol), and a payload scrambled by a substitution table chosen by a key name.
 * A scan visits the prefix's packs in name order, catalogues asset entries, skips other kinds by
 * their length and stops at damage. Loads reread each payload with the key it was written under,
 * and the writer refuses names that would not read back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "asset_test_support.h"
#include "assets/asset_manager.h"
#include "assets/pack_format.h"
#include "assets/pack_scan.h"

namespace vorlax {
namespace {

class PackTest : public testing::AssetFolderTest {
 protected:
  // Raw little-endian words for hand-made damaged packs.
  static std::string Word(uint32_t value) {
    std::string bytes;
    // Each word is four bytes, low byte first, as the pack format stores it.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
  }
  // An asset entry's header and fixed words with unmasked names left to the caller.
  static std::string EntryStart(int32_t id, uint32_t size) {
    // The length word is left at 0 and the type is 1000; the scan of the damaged-pack cases still
    // catalogues such an entry.
    std::string bytes = Word(kPackRecordMagic) + Word(kPackKindAsset) + Word(0) + Word(static_cast<uint32_t>(id)) +
                        Word(1000) + Word(size);
    // 4 * kPackUnusedWords zero bytes fill the fixed part of the entry out to its full length.
    bytes += std::string(4 * kPackUnusedWords, '\0');
    return bytes;
  }
  static std::string MaskedName(const std::string& name) {
    std::string bytes;
    // Each name byte is XORed with kPackNameMask, and the NUL that ends the name is appended
    // unmasked.
    for (char c : name) bytes.push_back(static_cast<char>(static_cast<uint8_t>(c) ^ kPackNameMask));
    bytes.push_back('\0');
    return bytes;
  }
};

TEST_F(PackTest, PacksAreScannedInNameOrder) {
  WritePack("game-000002.tb", {{2, Bytes("two")}});
  // The packs are written out of order to show that the scan sorts them by name. The pack with the
  // other prefix is not scanned, so the count is 3.
  WritePack("game-000000.tb", {{0, Bytes("zero")}});
  WritePack("game-000001.tb", {{1, Bytes("one")}});
  WritePack("other-000000.tb", {{9, Bytes("not ours")}});
  AssetManager manager;
  EXPECT_EQ(manager.ScanPacks("game"), 3);
  const auto& entries = manager.catalogue().entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].pack_file, "game-000000.tb");
  EXPECT_EQ(entries[1].pack_file, "game-000001.tb");
  EXPECT_EQ(entries[2].pack_file, "game-000002.tb");
  for (int id = 0; id < 3; ++id) EXPECT_EQ(entries[id].id, id);
}

TEST_F(PackTest, EntriesCarryNamesOffsetsAndSizes) {
  WritePack("game-000000.tb", {{7, AllByteValues(3), "gfx\\title.png", "TITLE_PIC", 15}});
  AssetManager manager;
  ASSERT_EQ(manager.ScanPacks("game"), 1);
  const AssetEntry* entry = manager.catalogue().FindById(7);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->type, 15);
  EXPECT_FALSE(entry->loose);
  EXPECT_EQ(entry->symbol, "TITLE_PIC");
  EXPECT_EQ(entry->file_name, "gfx\\title.png");
  // The payload starts after 12 header bytes, 64 fixed bytes, "gfx\title.png" with its NUL (14
  // bytes) and "TITLE_PIC" with its NUL (10 bytes), which totals 100.
  EXPECT_EQ(entry->offset, 12 + 64 + 14 + 10);
  EXPECT_EQ(entry->size, 600u);
  LoadedAsset* asset = manager.Get(7);
  ASSERT_NE(asset, nullptr);
  // AllByteValues covers every byte value, so an error in the substitution would show here.
  EXPECT_EQ(std::vector<uint8_t>(asset->bytes(), asset->bytes() + asset->size), AllByteValues(3));
}

TEST_F(PackTest, RecordsOfOtherKindsAreSkippedByTheirLength) {
  PackWriter writer;
  ASSERT_TRUE(writer.Open("game-000000.tb"));
  ASSERT_TRUE(writer.WriteAsset(1, 1000, "a", "A", Bytes("first")));
  // A record of an unknown kind with 8 bytes of data is skipped by its length word, so the asset
  // after it is still found.
  ASSERT_TRUE(writer.WriteRecord(0x12345678, {1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(writer.WriteAsset(2, 1000, "b", "B", Bytes("second")));
  ASSERT_TRUE(writer.Close());
  AssetManager manager;
  ASSERT_EQ(manager.ScanPacks("game"), 1);
  ASSERT_EQ(manager.catalogue().size(), 2u);
  LoadedAsset* second = manager.Get(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(second->bytes(), second->bytes() + second->size), "second");
}

TEST_F(PackTest, KeyNameRecordsChangeTheKeyForLaterPayloadsAndEachEntryKeepsItsOwn) {
  PackWriter writer;
  ASSERT_TRUE(writer.Open("game-000000.tb"));
  // The test's own comment states that this key is the same as the one the pack's name gives.
  ASSERT_TRUE(writer.WriteKeyName("game-x"));  // the same key as the pack's name
  ASSERT_TRUE(writer.WriteAsset(1, 1000, "a", "A", AllByteValues(1)));
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(writer.Open("game-000001.tb"));
  ASSERT_TRUE(writer.WriteAsset(2, 1000, "b", "B", AllByteValues(2)));
  // The second pack starts with its name's key for asset 2 and switches to "other" for asset 3.
  ASSERT_TRUE(writer.WriteKeyName("other"));
  ASSERT_TRUE(writer.WriteAsset(3, 1000, "c", "C", AllByteValues(3)));
  ASSERT_TRUE(writer.Close());

  AssetManager manager;
  ASSERT_EQ(manager.ScanPacks("game"), 2);
  // The manager's table is the last one in force...
  SubstitutionTable other = MakeSubstitutionTable("other");
  // Only the inverse arrays are compared, all 256 bytes of them.
  EXPECT_EQ(0, std::memcmp(manager.table().inverse, other.inverse, 256));
  // ...but every payload reads back with the key it was written under.
  for (int id = 1; id <= 3; ++id) {
    LoadedAsset* asset = manager.Get(id);
    ASSERT_NE(asset, nullptr) << id;
    EXPECT_EQ(std::vector<uint8_t>(asset->bytes(), asset->bytes() + asset->size), AllByteValues(id)) << id;
  }
}

TEST_F(PackTest, TheSameIdInTwoPacksIsCataloguedTwiceAndTheFirstIsFound) {
  WritePack("game-000000.tb", {{4, Bytes("first pack")}});
  WritePack("game-000001.tb", {{4, Bytes("second pack")}});
  AssetManager manager;
  // Both packs are scanned, so id 4 is catalogued twice, and Get loads the entry from the first
  // pack.
  ASSERT_EQ(manager.ScanPacks("game"), 2);
  EXPECT_EQ(manager.catalogue().size(), 2u);
  LoadedAsset* asset = manager.Get(4);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(std::string(asset->bytes(), asset->bytes() + asset->size), "first pack");
}

TEST_F(PackTest, NoPacksLeaveTheCatalogueEmpty) {
  AssetManager manager;
  EXPECT_EQ(manager.ScanPacks("game"), 0);
  EXPECT_EQ(manager.catalogue().size(), 0u);
  EXPECT_EQ(manager.Get(1), nullptr);
}

TEST_F(PackTest, AWrongMagicStopsThisAndLaterPacksButKeepsEarlierEntries) {
  WritePack("game-000000.tb", {{1, Bytes("one")}});
  WritePack("game-000001.tb", {{2, Bytes("two")}, {3, Bytes("three")}});
  WritePack("game-000002.tb", {{4, Bytes("four")}});
  // Damage the magic of the second record of the middle pack.
  std::string middle = ReadFile("game-000001.tb");
  // 12 + 64 + 9 + 4 + 3 = 92 is where the second record's magic starts, and flipping its low bit
  // makes the magic wrong.
  size_t second = 12 + 64 + 9 + 4 + 3;  // header, fixed words, "file.dat", "SYM", "two"
  ASSERT_EQ(middle.substr(second, 4), Word(kPackRecordMagic));
  middle[second] ^= 0x01;
  WriteFile("game-000001.tb", middle);

  AssetManager manager;
  // The damage makes ScanPacks return 0, yet asset 2 before the damage stays catalogued. Asset 3
  // and the later pack are never reached.
  EXPECT_EQ(manager.ScanPacks("game"), 0);
  EXPECT_TRUE(manager.catalogue().Exists(1));
  EXPECT_TRUE(manager.catalogue().Exists(2));
  EXPECT_FALSE(manager.catalogue().Exists(3));
  EXPECT_FALSE(manager.catalogue().Exists(4));
  EXPECT_EQ(manager.ScanPack("game-000001.tb", 0), 1);
}

// Damaged packs: the scan stops or the load fails, without a crash and
// without allocating what the file cannot hold.
TEST_F(PackTest, DamagedPacksFailTheirLoadsSafely) {
  struct Case {
    const char* what;
    std::string bytes;
    bool catalogued;  // whether asset 1 is in the catalogue
  };
  SubstitutionTable table = MakeSubstitutionTable("game");
  // The file is named game-000000.tb, so the payload "ok" is scrambled with the forward table of
  // key "game".
  std::string scrambled_ok = {static_cast<char>(table.forward[uint8_t{'o'}]), static_cast<char>(table.forward[uint8_t{'k'}])};
  // An intact entry with id 9 precedes every kind of damage, so each case also checks that what
  // came before still loads.
  std::string good = EntryStart(9, 2) + MaskedName("g") + MaskedName("G") + scrambled_ok;
  // Short payloads, huge declared sizes and a name without its NUL still catalogue asset 1 but
  // fail its load. Truncated fixed words or headers, a wrong magic, or an other-kind record longer
  // than the file stop the scan before asset 1.
  const Case cases[] = {
      {"payload cut short", good + EntryStart(1, 10) + MaskedName("a") + MaskedName("A") + "12345", true},
      {"size of 2^31", good + EntryStart(1, 0x80000000u) + MaskedName("a") + MaskedName("A") + "xy", true},
      {"size of 2^32-1", good + EntryStart(1, 0xFFFFFFFFu) + MaskedName("a") + MaskedName("A"), true},
      {"name without its NUL", good + EntryStart(1, 4) + "\x01\x02\x03", true},
      {"fixed words cut short", good + EntryStart(1, 4).substr(0, 30), false},
      {"header cut short", good + Word(kPackRecordMagic) + "\x02", false},
      {"wrong magic", good + Word(0x11111111) + Word(kPackKindAsset) + Word(0), false},
      {"other record longer than the file", good + Word(kPackRecordMagic) + Word(5) + Word(0xFFFFFFF0u), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("game-000000.tb", c.bytes);
    AssetManager manager;
    manager.ScanPacks("game");
    ASSERT_TRUE(manager.catalogue().Exists(9));
    EXPECT_EQ(manager.catalogue().Exists(1), c.catalogued);
    EXPECT_EQ(manager.Get(1), nullptr);
    EXPECT_EQ(manager.Preload(1), 0);
    EXPECT_EQ(manager.LoadedCount(), 0u);
    // ReadOneAsset, which works without a manager, also refuses the damaged entry.
    EXPECT_EQ(ReadOneAsset("game-000000.tb", 0, 1), std::nullopt);
    // The intact entry before the damage still loads.
    LoadedAsset* intact = manager.Get(9);
    ASSERT_NE(intact, nullptr);
    EXPECT_EQ(std::string(intact->bytes(), intact->bytes() + intact->size), "ok");
  }
}

TEST_F(PackTest, ReadOneAssetFindsTheFirstMatchingEntryAndItsKey) {
  PackWriter writer;
  ASSERT_TRUE(writer.Open("game-000000.tb"));
  ASSERT_TRUE(writer.WriteAsset(2, 1000, "b", "B", AllByteValues(2)));
  ASSERT_TRUE(writer.WriteKeyName("other"));
  ASSERT_TRUE(writer.WriteAsset(1, 11, "boot.ini", "BOOT", AllByteValues(1)));
  ASSERT_TRUE(writer.WriteAsset(1, 11, "boot2.ini", "BOOT2", AllByteValues(5)));
  ASSERT_TRUE(writer.Close());
  // For id 1 the first matching entry, BOOT, is read with the key "other" that was in force for
  // it, and the later entry with the same id is ignored. Asset 2 is read with the pack's own key.
  EXPECT_EQ(ReadOneAsset("game-000000.tb", 0, 1), AllByteValues(1));
  EXPECT_EQ(ReadOneAsset("game-000000.tb", 0, 2), AllByteValues(2));
  EXPECT_EQ(ReadOneAsset("game-000000.tb", 0, 3), std::nullopt);
  EXPECT_EQ(ReadOneAsset("missing-000000.tb", 0, 1), std::nullopt);
}

TEST_F(PackTest, BootOptionsComeFromTheFirstPackElseTheLongName) {
  // With no packs at all, there are no boot options.
  EXPECT_EQ(ReadBootOptionsFromPacks("game"), std::nullopt);
  // This pack uses the long nine-digit number and is found when there is no six-digit first pack.
  WritePack("game-000000001.tb", {{1, Bytes("[General]\nBootClass=Long\n")}});
  EXPECT_EQ(ReadBootOptionsFromPacks("game"), Bytes("[General]\nBootClass=Long\n"));
  // A first pack without asset 1 falls back to the long name too.
  WritePack("game-000000.tb", {{2, Bytes("not the options")}});
  EXPECT_EQ(ReadBootOptionsFromPacks("game"), Bytes("[General]\nBootClass=Long\n"));
  // Once the six-digit pack holds asset 1, its options win over the long-named pack.
  WritePack("game-000000.tb", {{1, Bytes("[General]\nBootClass=Short\n")}});
  EXPECT_EQ(ReadBootOptionsFromPacks("game"), Bytes("[General]\nBootClass=Short\n"));
}

TEST_F(PackTest, WriterRefusesWhatCannotBeReadBack) {
  PackWriter writer;
  ASSERT_TRUE(writer.Open("game-000000.tb"));
  EXPECT_FALSE(writer.WriteAsset(1, 1000, std::string("a\xB7.png"), "A", Bytes("x")));
  // The error message names the byte 0xB7 that made the name unwritable.
  EXPECT_NE(writer.error().find("0xB7"), std::string::npos);
  PackWriter symbol_writer;
  ASSERT_TRUE(symbol_writer.Open("game-000001.tb"));
  EXPECT_FALSE(symbol_writer.WriteAsset(1, 1000, "a.png", std::string("S\xB7"), Bytes("x")));
  // After a refused write, Close also reports failure.
  EXPECT_FALSE(symbol_writer.Close());
  PackWriter long_writer;
  ASSERT_TRUE(long_writer.Open("game-000002.tb"));
  // A 1024-character file name is refused.
  EXPECT_FALSE(long_writer.WriteAsset(1, 1000, std::string(1024, 'n'), "A", Bytes("x")));
  PackWriter keyless;
  // A name with nothing before its hyphen gives no key, so Open fails.
  EXPECT_FALSE(keyless.Open("-000000.tb"));
}

TEST_F(PackTest, WriterFillsTheLengthWordAndZeroesTheUnusedWords) {
  WritePack("game-000000.tb", {{3, Bytes("payload"), "n.png", "SYMBOL", 15}});
  std::string bytes = ReadFile("game-000000.tb");
  // The file is 12 header bytes, 64 fixed bytes, "n.png" with its NUL (6 bytes), "SYMBOL" with its
  // NUL (7 bytes) and the 7-byte payload.
  ASSERT_EQ(bytes.size(), 12u + 64u + 6u + 7u + 7u);
  // The length word counts everything after the 12-byte header: 64 + 6 + 7 + 7 = 84.
  EXPECT_EQ(bytes.substr(0, 12), Word(kPackRecordMagic) + Word(kPackKindAsset) + Word(64 + 6 + 7 + 7));
  // The 52 bytes after the id, type and size words are the unused words, all zero.
  EXPECT_EQ(bytes.substr(24, 52), std::string(52, '\0'));
  EXPECT_EQ(bytes.substr(76, 6), MaskedName("n.png"));
}

}  // namespace
}  // namespace vorlax
