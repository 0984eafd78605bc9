/*
 * Tests a store that keeps typed values under tags in text files, from the exact file layout to
 * its conduct when the disk refuses. Most store tests write through one SaveFileStore, flush, and
 * read back through a second one over the same folder, so the values compared come from the disk
 * and not from memory. Tag writes only change memory until a Flush or a Load of that file rewrites
 * it. Decoder tests skip the disk and hand strings to DecodeSaveFile. Disk failures are staged
 * through store.Writer(): a fault hook returns an error number for a chosen step, or 0 to let it
 * pass, and a write budget limits the bytes that fit.
 */
#include "platform/SaveFileStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include <unistd.h>

namespace anvil {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes around the store to plant exact bytes, replacing whatever the file held.
void WriteText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The temp files a rewrite left in `folder`.
std::vector<std::string> TempFilesIn(const fs::path& folder) {
  // Filters by the writer's own naming rule, so the check follows if the temp names ever change.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (AtomicWriter::IsTempName(entry.path().filename().string())) names.push_back(entry.path().filename());
  return names;
}

// A fresh folder per test under the build's test-tmp folder.
class SaveFileStoreTest : public ::testing::Test {
 protected:
  // The process id keeps two runs of the same test apart, and clearing first removes what an
  // earlier run under the same id may have left.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _root = fs::path(ANVIL_TEST_TMP) / ("store-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(_root);
    fs::create_directories(_root);
  }
  void TearDown() override { fs::remove_all(_root); }

  // Only builds the path; the file need not exist.
  fs::path File(std::string_view name) const { return _root / std::string(name); }

  fs::path _root;
  // Stands at one moment, 18:35:48 on 22 December 2026, so the time stamps in kept-aside names can
  // be compared as text.
  FakeClock _clock{*DateTime::FromCivil({2026, 12, 22, 18, 35, 48, 0})};
};

// A small file holding one tag of every type, the subject of the damage tests.
std::string SmallSaveFile() {
  // Other tests lean on these exact tags: one removes the CurMN line by its text, another cuts the
  // file at byte 40. Changing a value here changes the length in the header and where such cuts
  // fall.
  SaveData data;
  data.Set("Coin", 1234.5);
  data.Set("CurMN", 30);
  data.Set("SpRT", 12.25f);
  data.Set("FK", true);
  data.Set("ET", std::string("12/22/2026 6:35:48 PM"));
  return EncodeSaveFile(data);
}

// Covers the limits of each type, infinities, and strings holding separators, control bytes,
// multi-byte characters and a zero byte. A number must come back equal and with its type.
TEST_F(SaveFileStoreTest, EveryTypeRoundTripsThroughTheDisk) {
  // StringNul passes its length, 6 + 1 + 5 = 12, because a string made from the bare literal would
  // end at the zero byte.
  const std::vector<std::pair<std::string, SaveValue>> cases = {
      {"IntMin", INT_MIN},
      {"IntMax", INT_MAX},
      {"IntZero", 0},
      {"FloatTenth", 0.1f},
      {"FloatMax", std::numeric_limits<float>::max()},
      {"FloatTiny", std::numeric_limits<float>::denorm_min()},
      {"FloatNegInf", -std::numeric_limits<float>::infinity()},
      {"DoubleThird", 1.0 / 3.0},
      {"DoubleCoinCap", 9.9999e302},
      {"DoubleTiny", std::numeric_limits<double>::denorm_min()},
      {"DoubleInf", std::numeric_limits<double>::infinity()},
      {"BoolTrue", true},
      {"BoolFalse", false},
      {"StringEmpty", std::string()},
      {"StringDate", std::string("12/22/2026 6:35:48 PM")},
      {"StringOdd", std::string("a=b\\c\nd\re\tf\x01g\x7fh")},
      {"StringUnicode", std::string("Schwert \xE2\x9A\x94 \xF0\x9F\x97\xA1 \xC3\xBC")},
      {"StringNul", std::string("before\0after", 12)},
  };
  {
    // The inner scope ends the writing store before another one opens the same folder.
    SaveFileStore store(_root);
    for (const auto& [tag, value] : cases) ASSERT_TRUE(store.Write("Save.txt?tag=" + tag, value));
    // Kept out of the table because a NaN is not equal to itself; it is checked with isnan further
    // down.
    ASSERT_TRUE(store.Write("Save.txt?tag=FloatNaN", std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(store.Flush());
  }
  SaveFileStore reopened(_root);
  LoadResult loaded = reopened.Load("Save.txt");
  ASSERT_EQ(loaded.status, LoadStatus::Ok) << loaded.reason;
  for (const auto& [tag, value] : cases) {
    const SaveValue* got = loaded.data.Find(tag);
    ASSERT_NE(got, nullptr) << tag;
    EXPECT_EQ(*got, value) << tag;
  }
  ASSERT_TRUE(loaded.data.GetFloat("FloatNaN").has_value());
  EXPECT_TRUE(std::isnan(*loaded.data.GetFloat("FloatNaN")));
  // One more than the table, for the NaN, so no tag was lost, merged or made up.
  EXPECT_EQ(loaded.data.Size(), cases.size() + 1);
}

// A tag may hold the separator, the escape character, line ends and even the text that divides
// file from tag in an address, since only the first "?tag=" divides.
TEST_F(SaveFileStoreTest, TagsWithOddCharactersRoundTripOneLineEach) {
  const std::vector<std::string> tags = {
      " spaced tag ", "a=b", "==", "line\nbreak", "back\\slash", "\\=", "cr\rtab\t", "ctl\x01\x1f\x7f",
      "\xC3\xBC\xC3\xB1\xC3\xAF \xF0\x9F\x97\xA1", "inner?tag=more", "0FLv12",
  };
  SaveFileStore store(_root);
  int i = 0;
  // Each tag gets a number of its own, so two tags that were mixed up would show.
  for (const auto& tag : tags) ASSERT_TRUE(store.Write("Save.txt?tag=" + tag, i++));
  ASSERT_TRUE(store.Flush());

  const std::string text = ReadText(File("Save.txt"));
  // One header line plus one line for each tag: 12 for these 11 tags. A line end that went out
  // unescaped would raise the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(tags.size()) + 1);

  LoadResult loaded = SaveFileStore(_root).Load("Save.txt");
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  i = 0;
  for (const auto& tag : tags) EXPECT_EQ(loaded.data.GetInt(tag), i++) << tag;
  EXPECT_EQ(loaded.data.Size(), tags.size());
}

TEST(SaveFileDecode, AnEscapedSeparatorOrBackslashAnywhereInALongTagRoundTrips) {
  // The decoder looks for the separator several bytes at a time: every length and position is tried.
  SaveData data;
  // Lengths 1 to 24 with two odd characters at each position give 600 tags, besides 24 plain ones.
  // The position added at the end puts ordinary characters behind the odd one.
  for (std::size_t length = 1; length <= 24; ++length) {
    data.Set(std::string(length, 'k'), static_cast<int>(length));
    for (std::size_t at = 0; at < length; ++at) {
      for (char odd : {'=', '\\'}) {
        std::string tag(length, 'k');
        tag[at] = odd;
        // The value holds separators too, so the decoder has to split at the first one that is not
        // escaped.
        data.Set(tag + std::to_string(at), "v=" + tag);
      }
    }
  }
  LoadResult decoded = DecodeSaveFile(EncodeSaveFile(data));
  ASSERT_TRUE(decoded.ok()) << decoded.reason;
  EXPECT_EQ(decoded.data, data);
}

// Three states must stay apart: the copy keeps 5, the loaded result is changed to 6, and the store
// goes on to 7. Whatever storage they share inside, a change to one may not show in another.
TEST_F(SaveFileStoreTest, ALoadedCopyChangesApartFromTheStore) {
  {
    SaveFileStore writer(_root);
    ASSERT_TRUE(writer.Write("Save.txt?tag=Coin", 5));
    ASSERT_TRUE(writer.Flush());
  }
  SaveFileStore store(_root);
  LoadResult loaded = store.Load("Save.txt");
  ASSERT_TRUE(loaded.ok());
  SaveData copy = loaded.data;
  loaded.data.Set("Coin", 6);
  loaded.data.Set("Extra", true);
  EXPECT_EQ(copy.GetInt("Coin"), 5);
  EXPECT_FALSE(copy.Exists("Extra"));
  EXPECT_EQ(store.ReadInt("Save.txt?tag=Coin"), 5);
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 7));
  EXPECT_EQ(copy.GetInt("Coin"), 5);
  EXPECT_EQ(loaded.data.GetInt("Coin"), 6);
  EXPECT_EQ(store.ReadInt("Save.txt?tag=Coin"), 7);
}

// Pins the format byte by byte. Files already written follow it, so a change that fails here also
// affects whether they can be read.
TEST_F(SaveFileStoreTest, FileLayoutIsTheDocumentedText) {
  SaveFileStore store(_root);
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 1234.5));
  ASSERT_TRUE(store.Write("Save.txt?tag=CurMN", 30));
  ASSERT_TRUE(store.Write("Save.txt?tag=ET", std::string("12/22/2026 6:35:48 PM")));
  ASSERT_TRUE(store.Write("Save.txt?tag=FK", true));
  ASSERT_TRUE(store.Write("Save.txt?tag=SpRT", 12.25f));
  ASSERT_TRUE(store.Write("Save.txt?tag=a=b", std::string("x\ny")));
  ASSERT_TRUE(store.Flush());
  const std::string body =
      "d Coin=1234.5\n"
      "i CurMN=30\n"
      "s ET=12/22/2026 6:35:48 PM\n"
      "b FK=true\n"
      "f SpRT=12.25\n"
      "s a\\=b=x\\ny\n";
  // The length counts only the body after the header's line end: 14 + 11 + 27 + 10 + 13 + 12 = 87
  // bytes. In the last line the escaped separator and the escaped line end take two characters
  // each.
  EXPECT_EQ(ReadText(File("Save.txt")), "ANVIL-SAVE v1 len=87 crc32=130d0e65\n" + body);
}

TEST(SaveFileCrc, MatchesTheStandardCheckValue) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  // An empty body has checksum 0, so an empty store is sealed with eight zeros.
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

// An int is not widened to a double on reading. Read tells WrongType from Absent, while the
// shorter Get and Read forms answer nullopt for both, so a caller who must know the difference
// needs the status.
TEST_F(SaveFileStoreTest, ReadOfAnotherTypeIsReportedNotConverted) {
  SaveFileStore store(_root);
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 5));
  ASSERT_TRUE(store.Flush());
  SaveData data = store.Load("Save.txt").data;

  EXPECT_EQ(data.Read<double>("Coin").status, ReadStatus::WrongType);
  EXPECT_EQ(data.Read<std::string>("Coin").status, ReadStatus::WrongType);
  EXPECT_EQ(data.Read<int>("Coin").status, ReadStatus::Ok);
  EXPECT_EQ(data.Read<int>("Dia").status, ReadStatus::Absent);
  EXPECT_EQ(data.GetDouble("Coin"), std::nullopt);
  EXPECT_EQ(data.TypeOf("Coin"), SaveType::Int);
  EXPECT_EQ(data.TypeOf("Dia"), std::nullopt);

  EXPECT_EQ(store.Read<bool>("Save.txt?tag=Coin").status, ReadStatus::WrongType);
  EXPECT_EQ(store.ReadString("Save.txt?tag=Coin"), std::nullopt);
  EXPECT_EQ(store.ReadInt("Save.txt?tag=Coin"), 5);
  EXPECT_EQ(store.ReadInt("Other.txt?tag=Coin"), std::nullopt);
}

// Deleting acts on a tag or on a whole file, depending on the address. A tag waits for the flush
// like a write, while a whole file leaves the disk at once.
TEST_F(SaveFileStoreTest, DeletesTagsAndWholeFiles) {
  SaveFileStore store(_root);
  ASSERT_TRUE(store.Write("Save.txt?tag=RK", 1));
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 2.0));
  ASSERT_TRUE(store.Flush());

  ASSERT_TRUE(store.Delete("Save.txt?tag=RK"));
  EXPECT_FALSE(store.Exists("Save.txt?tag=RK"));
  // Deleting what was never there counts as success, so callers need not ask first.
  ASSERT_TRUE(store.Delete("Save.txt?tag=NeverThere"));
  ASSERT_TRUE(store.Flush());
  LoadResult loaded = SaveFileStore(_root).Load("Save.txt");
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded.data.Exists("RK"));
  EXPECT_EQ(loaded.data.GetDouble("Coin"), 2.0);

  // Deleting the file drops its pending writes too, so nothing brings the old state back.
  ASSERT_TRUE(store.Write("Save.txt?tag=Pending", 3));
  ASSERT_TRUE(store.Delete("Save.txt"));
  EXPECT_FALSE(store.Exists("Save.txt"));
  EXPECT_FALSE(fs::exists(File("Save.txt")));
  // A flush after the delete must find nothing to write, or it would create the file again.
  ASSERT_TRUE(store.Flush());
  EXPECT_FALSE(fs::exists(File("Save.txt")));
  EXPECT_EQ(store.Load("Save.txt").status, LoadStatus::Missing);

  ASSERT_TRUE(store.Write("Save.txt?tag=ScPro", 3));
  EXPECT_TRUE(store.Exists("Save.txt"));
  ASSERT_TRUE(store.Flush());
  loaded = SaveFileStore(_root).Load("Save.txt");
  // The new file starts empty: only ScPro is in it, and Coin from before the delete has not
  // returned.
  EXPECT_EQ(loaded.data.Size(), 1u);
  EXPECT_EQ(loaded.data.GetInt("ScPro"), 3);
}

// Raw files carry no header and no tags, and reach the disk without a flush.
TEST_F(SaveFileStoreTest, RawBytesRoundTrip) {
  std::vector<std::uint8_t> bytes(512);
  // Because 7 is odd, the steps pass through all 256 byte values, twice over the 512 bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  SaveFileStore store(_root);
  ASSERT_TRUE(store.WriteBytes("ExtraSave01.txt", bytes));
  EXPECT_EQ(store.ReadBytes("ExtraSave01.txt"), bytes);
  ASSERT_TRUE(store.WriteBytes("ExtraSave01.txt", std::vector<std::uint8_t>{}));
  // An empty file gives an empty vector, which is not the same answer as the nullopt for a missing
  // one below.
  EXPECT_EQ(store.ReadBytes("ExtraSave01.txt"), std::vector<std::uint8_t>{});

  IoStatus status;
  EXPECT_EQ(store.ReadBytes("Nothing.txt", &status), std::nullopt);
  EXPECT_EQ(status.error, ENOENT);
}

// An address is a bare file name, optionally followed by "?tag=" and a tag that is not empty.
TEST(SaveFileAddress, ParsesFilesAndTagsAndRejectsPathsOutsideTheFolder) {
  struct Case {
    std::string address;
    bool valid;
    std::string file;
    std::optional<std::string> tag;
  };
  // The tag runs from the first "?tag=" to the end, so a second one belongs to the tag. Both kinds
  // of slash, two dots in a row and a leading dot are refused in file names; the last of these
  // also keeps temp files out of reach of an address.
  const std::vector<Case> cases = {
      {"Save.txt", true, "Save.txt", std::nullopt},
      {"Save.txt?tag=Coin", true, "Save.txt", "Coin"},
      {"Save.txt?tag=a?tag=b", true, "Save.txt", "a?tag=b"},
      {"Save.txt?tag=", false, "", std::nullopt},
      {"", false, "", std::nullopt},
      {"?tag=Coin", false, "", std::nullopt},
      {"dir/Save.txt", false, "", std::nullopt},
      {"dir\\Save.txt?tag=A", false, "", std::nullopt},
      {"../Save.txt", false, "", std::nullopt},
      {"..", false, "", std::nullopt},
      {"Save..txt", false, "", std::nullopt},
      {".Save.txt.tmp", false, "", std::nullopt},
      {"Save.txt?x", false, "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = ParseTagAddress(c.address);
    // Stops at a mismatch, so the lines below only see entries that are both expected and found to
    // be valid.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.address;
    if (!parsed) continue;
    EXPECT_EQ(parsed->file, c.file) << c.address;
    EXPECT_EQ(parsed->tag, c.tag) << c.address;
  }
}

// Every refusal carries EINVAL and happens before anything is stored, so the flush afterwards
// finds nothing to do.
TEST_F(SaveFileStoreTest, BadAddressesAreRefusedAndTouchNothing) {
  // The store gets a subfolder so that a path climbing out with ".." would land in _root, where
  // the last line looks for it.
  SaveFileStore store(_root / "inner");
  EXPECT_EQ(store.Write("../Save.txt?tag=Coin", 1).error, EINVAL);
  // A value needs a tag; the file name alone is a good address for a load or a delete but not for
  // a write.
  EXPECT_EQ(store.Write("Save.txt", 1).error, EINVAL);
  EXPECT_EQ(store.WriteBytes("/etc/x", std::vector<std::uint8_t>{1}).error, EINVAL);
  EXPECT_EQ(store.Delete("../inner").error, EINVAL);
  EXPECT_EQ(store.KeepAside(".hidden").status.error, EINVAL);
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(std::distance(fs::directory_iterator(_root / "inner"), fs::directory_iterator()), 0);
  EXPECT_FALSE(fs::exists(_root / "Save.txt"));
}

// Cost is counted in rewrites of whole files: any number of changes to one file between two
// flushes makes one rewrite.
TEST_F(SaveFileStoreTest, WritesOfAFrameCostOneRewrite) {
  SaveFileStore store(_root);
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(store.Write("Save.txt?tag=0FLv" + std::to_string(i), i));
  ASSERT_TRUE(store.Delete("Save.txt?tag=0FLv7"));
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 10.0));
  EXPECT_TRUE(store.HasPendingWrites());
  // Nothing has reached the disk yet, neither by the counter nor by the file itself.
  EXPECT_EQ(store.RewriteCount(), 0u);
  EXPECT_FALSE(fs::exists(File("Save.txt")));

  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(store.RewriteCount(), 1u);
  EXPECT_EQ(store.Writer().Commits(), 1u);
  EXPECT_FALSE(store.HasPendingWrites());

  // A frame without changes, or with values equal to the stored ones, writes nothing.
  ASSERT_TRUE(store.Flush());
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 10.0));
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(store.RewriteCount(), 1u);

  // Two files changed in one frame: one rewrite each.
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 11.0));
  ASSERT_TRUE(store.Write("Other.txt?tag=A", 1));
  ASSERT_TRUE(store.Write("Other.txt?tag=B", 2));
  ASSERT_TRUE(store.Flush());
  // One rewrite from before plus one for each of the two files.
  EXPECT_EQ(store.RewriteCount(), 3u);

  LoadResult loaded = SaveFileStore(_root).Load("Save.txt");
  // 500 numbered tags less the deleted one, plus Coin.
  EXPECT_EQ(loaded.data.Size(), 500u);
  EXPECT_FALSE(loaded.data.Exists("0FLv7"));
  EXPECT_EQ(loaded.data.GetDouble("Coin"), 11.0);
}

TEST_F(SaveFileStoreTest, AWriteForTheNextRewriteWaitsForOneThatIsDueOrAFlush) {
  SaveFileStore store(_root);
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 1));
  ASSERT_TRUE(store.Write("Save.txt?tag=Old", 1));
  ASSERT_TRUE(store.Flush());
  // Opens a new store on each call, so it sees what a restart would find and not what the first
  // store holds in memory.
  auto onDisk = [&] { return SaveFileStore(_root).Load("Save.txt").data; };
  const std::uint64_t rewrites = store.RewriteCount();

  // HasPendingWrites counts these waiting changes and HasWritesDueNow does not, so a caller that
  // flushes only when something is due leaves them in memory.
  ASSERT_TRUE(store.Write("Save.txt?tag=Stage", 2, WriteWhen::WithNextRewrite));
  ASSERT_TRUE(store.Delete("Save.txt?tag=Old", WriteWhen::WithNextRewrite));
  EXPECT_TRUE(store.HasPendingWrites());
  EXPECT_FALSE(store.HasWritesDueNow());
  EXPECT_EQ(store.ReadInt("Save.txt?tag=Stage"), 2);
  // A crash now loses the waiting writes and nothing else.
  EXPECT_FALSE(onDisk().Exists("Stage"));
  EXPECT_TRUE(onDisk().Exists("Old"));
  EXPECT_EQ(store.RewriteCount(), rewrites);

  // A write that is due takes the waiting ones along in the same rewrite.
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 5));
  EXPECT_TRUE(store.HasWritesDueNow());
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(store.RewriteCount(), rewrites + 1);
  SaveData disk = onDisk();
  EXPECT_EQ(disk.GetInt("Coin"), 5);
  EXPECT_EQ(disk.GetInt("Stage"), 2);
  EXPECT_FALSE(disk.Exists("Old"));
  EXPECT_FALSE(store.HasPendingWrites());

  // Alone, they reach the disk at a flush or at a load of their file.
  ASSERT_TRUE(store.Write("Save.txt?tag=Stage", 3, WriteWhen::WithNextRewrite));
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(onDisk().GetInt("Stage"), 3);
  ASSERT_TRUE(store.Write("Save.txt?tag=Stage", 4, WriteWhen::WithNextRewrite));
  EXPECT_EQ(store.Load("Save.txt").data.GetInt("Stage"), 4);
  EXPECT_EQ(onDisk().GetInt("Stage"), 4);
  // Three rewrites since the mark: the one Coin brought about, the flush of Stage alone, and the
  // load that flushed first.
  EXPECT_EQ(store.RewriteCount(), rewrites + 3);
}

// Reads and Exists answer from memory, so a write is seen at once by the store that made it,
// before any file exists.
TEST_F(SaveFileStoreTest, PendingWritesAreVisibleAndLoadFlushesThemFirst) {
  SaveFileStore store(_root);
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 4.0));
  EXPECT_TRUE(store.Exists("Save.txt"));
  EXPECT_TRUE(store.Exists("Save.txt?tag=Coin"));
  EXPECT_EQ(store.Read<double>("Save.txt?tag=Coin").value, 4.0);

  LoadResult loaded = store.Load("Save.txt");
  ASSERT_TRUE(loaded.ok());
  // A reason beside good data would mean that the flush inside Load failed.
  EXPECT_TRUE(loaded.reason.empty());
  EXPECT_EQ(loaded.data.GetDouble("Coin"), 4.0);
  EXPECT_EQ(store.RewriteCount(), 1u);
  EXPECT_TRUE(fs::exists(File("Save.txt")));
}

// Any beginning of a file that is shorter than the whole must be told from a complete one, with a
// reason given and no partial data handed out.
TEST_F(SaveFileStoreTest, TornFileIsDamagedAtEveryCut) {
  const std::string full = SmallSaveFile();
  ASSERT_TRUE(DecodeSaveFile(full).ok());
  // Stops one short of the full size, since the uncut file is the one length that must decode.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    LoadResult decoded = DecodeSaveFile(std::string_view(full).substr(0, cut));
    EXPECT_EQ(decoded.status, LoadStatus::Damaged) << "cut at " << cut;
    EXPECT_FALSE(decoded.reason.empty()) << "cut at " << cut;
    EXPECT_TRUE(decoded.data.Empty());
  }
  // The same through the store, for a few cuts, including the empty file.
  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, full.size() / 2, full.size() - 1}) {
    WriteText(File("Save.txt"), std::string_view(full).substr(0, cut));
    EXPECT_EQ(SaveFileStore(_root).Load("Save.txt").status, LoadStatus::Damaged) << "cut at " << cut;
  }
}

// Flipped bits are caught in the header as well as in the body. The header is therefore read
// strictly: a checksum digit changed from lower to upper case counts as damage although its value
// is the same.
TEST_F(SaveFileStoreTest, EditedByteIsDamagedAtEveryOffset) {
  const std::string full = SmallSaveFile();
  for (std::size_t at = 0; at < full.size(); ++at) {
    // The masks flip the lowest bit, the bit that changes the case of a letter, and the top bit.
    // XOR with a nonzero mask always changes the byte, so no round tests the original file.
    for (unsigned char mask : {0x01, 0x20, 0x80}) {
      std::string edited = full;
      edited[at] = static_cast<char>(edited[at] ^ mask);
      EXPECT_EQ(DecodeSaveFile(edited).status, LoadStatus::Damaged) << "byte " << at << " mask " << int(mask);
    }
  }
  // Extra bytes at the end, or a line removed with the header kept, are caught as well.
  EXPECT_EQ(DecodeSaveFile(full + "i X=1\n").status, LoadStatus::Damaged);
  std::string shorter = full;
  // 11 is the length of that line with its line end. What remains is well formed line by line, but
  // no longer fits the header.
  shorter.erase(shorter.find("i CurMN=30\n"), 11);
  EXPECT_EQ(DecodeSaveFile(shorter).status, LoadStatus::Damaged);
}

TEST(SaveFileDecode, GarbageAndWellSealedNonsenseAreDamaged) {
  // Writes a header with the right length and checksum for any body. Without it, the bad bodies
  // below would be refused at the checksum and the rules for single lines would go untested.
  auto sealed = [](std::string_view body, int version = 1) {
    char header[64];
    std::snprintf(header, sizeof header, "ANVIL-SAVE v%d len=%zu crc32=%08x\n", version, body.size(),
                  static_cast<unsigned>(Crc32(body)));
    return std::string(header) + std::string(body);
  };
  // A fixed seed, so the noise is the same in each run.
  std::mt19937 rng(20261222);
  std::string noise(200, '\0');
  for (char& c : noise) c = static_cast<char>(rng());

  // Each entry breaks one rule. The number cases go past the type's range: 99999999999 is above
  // the largest int and 1e99 above the largest float. In the second duplicate case the two A lines
  // are not neighbours, so comparing each line with the one before would miss it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "empty"},
      {"\n", "blank line"},
      {"Coin=5\n", "no header"},
      {noise, "noise"},
      {"ANVIL-SAVE v1 len=0 crc32=00000000", "header without newline"},
      {"ANVIL-SAVE v1 len=00 crc32=00000000\n", "leading zero"},
      {"ANVIL-SAVE v1 len=0 crc32=0000000\n", "short checksum"},
      {"ANVIL-SAVE v1 len=0  crc32=00000000\n", "double space"},
      {sealed("", 2), "future version"},
      {sealed("i Coin=5"), "line without end"},
      {sealed("x Coin=5\n"), "unknown type"},
      {sealed("i Coin\n"), "no separator"},
      {sealed("i Coin=5.5\n"), "int with a fraction"},
      {sealed("i Coin=99999999999\n"), "int out of range"},
      {sealed("f Coin=1e99\n"), "float out of range"},
      {sealed("b FK=yes\n"), "bad bool"},
      {sealed("s ET=a\\qb\n"), "unknown escape"},
      {sealed("s ET=a\\x4\n"), "short hex escape"},
      {sealed("i A=1\ni A=2\n"), "duplicate tag"},
      {sealed("i A=1\ni C=3\ni B=2\ni A=4\n"), "duplicate tag out of order"},
      {sealed("i A=1\n\n"), "empty line"},
  };
  for (const auto& [bytes, what] : cases) {
    LoadResult decoded = DecodeSaveFile(bytes);
    EXPECT_EQ(decoded.status, LoadStatus::Damaged) << what;
    EXPECT_FALSE(decoded.reason.empty()) << what;
  }
  // The reason names the version it met, which tells a newer file from a broken one.
  EXPECT_NE(DecodeSaveFile(sealed("", 2)).reason.find("version 2"), std::string::npos);
  // The empty store and hand-sorted lines are fine.
  EXPECT_TRUE(DecodeSaveFile(sealed("")).ok());
  // The lines may come in any order in the file; the loaded entries are walked in tag order all
  // the same.
  LoadResult unsorted = DecodeSaveFile(sealed("i B=2\ni A=1\ni D=4\ni C=3\n"));
  ASSERT_TRUE(unsorted.ok());
  EXPECT_EQ(unsorted.data.GetInt("A"), 1);
  std::string order;
  for (const auto& [tag, value] : unsorted.data.Entries()) order += tag;
  EXPECT_EQ(order, "ABCD");
}

// A file that failed to decode stays as it is until it is kept aside or deleted. Tag writes and
// tag deletes answer EBADMSG and leave nothing pending, so the bytes remain for a rescue.
TEST_F(SaveFileStoreTest, DamagedFileIsReportedAndNeverOverwritten) {
  // The header of this file takes 36 bytes, so the cut leaves it whole with 4 bytes of body where
  // it promises 75. That is why the reason speaks of a truncated file.
  const std::string damaged = SmallSaveFile().substr(0, 40);
  WriteText(File("Save.txt"), damaged);
  SaveFileStore store(_root, &_clock);

  LoadResult loaded = store.Load("Save.txt");
  EXPECT_EQ(loaded.status, LoadStatus::Damaged);
  EXPECT_NE(loaded.reason.find("truncated"), std::string::npos) << loaded.reason;
  // The file is there, but none of its tags can be trusted, so none is reported.
  EXPECT_TRUE(store.Exists("Save.txt"));
  EXPECT_FALSE(store.Exists("Save.txt?tag=Coin"));

  IoStatus refused = store.Write("Save.txt?tag=Coin", 1.0);
  EXPECT_EQ(refused.error, EBADMSG);
  EXPECT_EQ(store.Delete("Save.txt?tag=Coin").error, EBADMSG);
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(ReadText(File("Save.txt")), damaged);
}

// Moving a damaged file away lifts the refusal to write, and its bytes stay readable under the new
// name.
TEST_F(SaveFileStoreTest, KeepAsideRenamesWithATimeStampAndFreesTheName) {
  const std::string damaged = "not a save\n";
  WriteText(File("Save.txt"), damaged);
  SaveFileStore store(_root, &_clock);
  ASSERT_EQ(store.Load("Save.txt").status, LoadStatus::Damaged);

  KeepAsideResult kept = store.KeepAside("Save.txt");
  ASSERT_TRUE(kept.status) << kept.status.message;
  // The stamp comes from the fixture's clock, as year, month and day, then hours, minutes and
  // seconds.
  EXPECT_EQ(kept.keptAs, "Save.txt.damaged-20261222-183548");
  EXPECT_EQ(ReadText(File(kept.keptAs)), damaged);
  EXPECT_FALSE(fs::exists(File("Save.txt")));
  EXPECT_EQ(store.Load("Save.txt").status, LoadStatus::Missing);

  // The name is free again, and a second keep-aside in the same second does not clobber the first.
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 1.0));
  ASSERT_TRUE(store.Flush());
  // This time the file is a good one; keeping aside does not ask about its state and names it the
  // same way.
  KeepAsideResult second = store.KeepAside("Save.txt");
  ASSERT_TRUE(second.status);
  EXPECT_EQ(second.keptAs, "Save.txt.damaged-20261222-183548-2");
  EXPECT_EQ(ReadText(File(kept.keptAs)), damaged);

  // With the file already moved, there is nothing left under that name.
  EXPECT_EQ(store.KeepAside("Save.txt").status.error, ENOENT);
}

// Fails the rewrite at each step up to and including the rename. Until the rename has happened the
// old file must stand unchanged, and the new values must stay in memory for another try.
TEST_F(SaveFileStoreTest, FailedRewriteKeepsThePreviousFileAndTheWrites) {
  struct Case {
    WriteStep step;
    int error;
  };
  const std::vector<Case> cases = {
      {WriteStep::Open, EACCES}, {WriteStep::Write, ENOSPC}, {WriteStep::Sync, EIO}, {WriteStep::Rename, EROFS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    // Each round starts without a folder and a new store makes it again, so counts and files from
    // the round before play no part.
    fs::remove_all(_root);
    SaveFileStore store(_root);
    ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 1.0));
    ASSERT_TRUE(store.Flush());
    const std::string before = ReadText(File("Save.txt"));

    // Set only after the first flush, so that there is an older file to protect.
    store.Writer().SetFaultHook(
        [&](WriteStep step, const fs::path&, std::size_t) { return step == c.step ? c.error : 0; });
    ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 2.0));
    IoStatus failed = store.Flush();
    EXPECT_EQ(failed.error, c.error);
    EXPECT_NE(failed.message.find("Save.txt"), std::string::npos) << failed.message;
    EXPECT_EQ(ReadText(File("Save.txt")), before);
    // A failed try removes its temp file; otherwise repeated tries on a full disk would use up
    // more of it.
    EXPECT_TRUE(TempFilesIn(_root).empty());
    EXPECT_TRUE(store.HasPendingWrites());
    // Only the first, successful rewrite is counted.
    EXPECT_EQ(store.RewriteCount(), 1u);

    // A load while the disk refuses still shows the newest state, and says why it is not on disk.
    LoadResult loaded = store.Load("Save.txt");
    EXPECT_EQ(loaded.data.GetDouble("Coin"), 2.0);
    EXPECT_FALSE(loaded.reason.empty());

    // An empty hook ends the fault. The flush then succeeds without a new Write, because the
    // failed one kept its changes.
    store.Writer().SetFaultHook({});
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(SaveFileStore(_root).Load("Save.txt").data.GetDouble("Coin"), 2.0);
  }
}

// A disk with room for an empty file but not for a save is seen by the check at start, before any save
// fails; with room enough the check leaves nothing behind.
TEST_F(SaveFileStoreTest, TheWriteCheckAtStartSeesAFullDisk) {
  SaveFileStore store(_root);
  // The check has to write more than 4096 bytes to run into this limit; creating an empty file
  // would pass.
  store.Writer().SetWriteBudget(4096);
  const IoStatus full = store.CheckWritable();
  EXPECT_EQ(full.error, ENOSPC) << full.message;
  // LastWrite carries the outcome of the check, and a later success replaces the error.
  EXPECT_EQ(store.LastWrite().error, ENOSPC);
  store.Writer().SetWriteBudget(std::nullopt);
  EXPECT_TRUE(store.CheckWritable().ok());
  EXPECT_TRUE(store.LastWrite().ok());
  EXPECT_TRUE(fs::is_empty(_root));
}

// The write runs out of room partway, after some bytes have already gone into the temp file.
TEST_F(SaveFileStoreTest, FullDiskStopsShortAndLeavesThePreviousFile) {
  SaveFileStore store(_root);
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 1.0));
  ASSERT_TRUE(store.Flush());
  const std::string before = ReadText(File("Save.txt"));

  std::size_t attempted = 0;
  // Returns 0 at every step, so it only counts and the budget alone causes the failure.
  store.Writer().SetFaultHook([&](WriteStep step, const fs::path&, std::size_t bytes) {
    if (step == WriteStep::Write) attempted += bytes;
    return 0;
  });
  store.Writer().SetWriteBudget(20);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(store.Write("Save.txt?tag=T" + std::to_string(i), i));
  EXPECT_EQ(store.Flush().error, ENOSPC);
  // The writer uses the budget to the last byte and then stops, with no further try at the rest.
  EXPECT_EQ(attempted, 20u);
  EXPECT_EQ(ReadText(File("Save.txt")), before);
  EXPECT_TRUE(TempFilesIn(_root).empty());

  // Raw bytes fall under the same budget, and the call itself returns the error, as no flush
  // follows.
  EXPECT_EQ(store.WriteBytes("ExtraSave01.txt", std::vector<std::uint8_t>(64, 1)).error, ENOSPC);
  EXPECT_FALSE(fs::exists(File("ExtraSave01.txt")));

  store.Writer().SetWriteBudget(std::nullopt);
  ASSERT_TRUE(store.Flush());
  // All 100 tags of the failed flush plus the Coin from before.
  EXPECT_EQ(SaveFileStore(_root).Load("Save.txt").data.Size(), 101u);
}

// The folder sync comes after the rename, so the new file already stands when the error is
// returned. Nothing stays pending, unlike a failure at an earlier step.
TEST_F(SaveFileStoreTest, FolderSyncFailureIsReportedAfterTheNewFileIsInPlace) {
  SaveFileStore store(_root);
  store.Writer().SetFaultHook(
      [](WriteStep step, const fs::path&, std::size_t) { return step == WriteStep::SyncFolder ? EIO : 0; });
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 3.0));
  EXPECT_EQ(store.Flush().error, EIO);
  EXPECT_FALSE(store.HasPendingWrites());
  EXPECT_EQ(SaveFileStore(_root).Load("Save.txt").data.GetDouble("Coin"), 3.0);
}

TEST_F(SaveFileStoreTest, MissingFolderIsAReportedFailure) {
  SaveFileStore store(_root / "gone");
  // Removed after the store has opened its folder. The write still succeeds because it touches
  // memory only; the flush reports the loss and does not make the folder again.
  fs::remove_all(_root / "gone");
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 3.0));
  IoStatus failed = store.Flush();
  EXPECT_EQ(failed.error, ENOENT);
  EXPECT_TRUE(store.HasPendingWrites());
}

// A sealed store puts what it holds in place and then leaves the disk alone: writes, deletes, a cleared
// file and raw bytes are dropped; a new store over the folder writes again.
TEST_F(SaveFileStoreTest, ASealedStoreLeavesTheDiskAsItWasSealed) {
  SaveFileStore store(_root);
  ASSERT_TRUE(store.WriteBytes("ExtraSave01.txt", std::vector<std::uint8_t>{1, 2, 3}));
  ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 1.28e9));
  ASSERT_TRUE(store.Write("Save.txt?tag=CurCp", 3));
  ASSERT_TRUE(store.Seal());  // the pending writes first
  EXPECT_TRUE(store.Sealed());
  // Dropped changes still answer with success, so callers need no special path for a sealed store.
  EXPECT_TRUE(store.Write("Save.txt?tag=Coin", 1009.0));
  EXPECT_TRUE(store.Delete("Save.txt?tag=CurCp"));
  EXPECT_TRUE(store.Clear("Save.txt"));
  EXPECT_TRUE(store.WriteBytes("ExtraSave01.txt", std::vector<std::uint8_t>{9}));
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(store.Delete("Save.txt"));
  // Reads go on answering with the values from the moment of sealing, untouched by the delete
  // above.
  EXPECT_EQ(store.ReadInt("Save.txt?tag=CurCp"), 3);
  // The seal belongs to the one store object; nothing on disk marks the folder, so another store
  // may write there.
  SaveFileStore next(_root);
  LoadResult loaded = next.Load("Save.txt");
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  EXPECT_EQ(loaded.data.GetDouble("Coin"), 1.28e9);
  EXPECT_EQ(loaded.data.GetInt("CurCp"), 3);
  EXPECT_EQ(next.ReadBytes("ExtraSave01.txt"), (std::vector<std::uint8_t>{1, 2, 3}));
  ASSERT_TRUE(next.Write("Save.txt?tag=Coin", 5.0));
  ASSERT_TRUE(next.Flush());
  EXPECT_EQ(SaveFileStore(_root).Load("Save.txt").data.GetDouble("Coin"), 5.0);
}

}  // namespace
}  // namespace anvil
