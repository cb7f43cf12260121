// Files and codecs: what the save file, the analytics queue and the online clients build on.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/io/base64.hpp"
#include "engine/io/deflate.hpp"
#include "engine/io/digest.hpp"
#include "engine/io/documents.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "engine/io/uuid.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Checks the codecs and file helpers with known vectors, round trips and damaged input. Failures
// are expected as empty optionals or false, often with a message, rather than as exceptions. The
// string of all 256 byte values, NUL included, shows that data is handled by length and not as C
// text. The file tests work in a temporary directory and list it afterwards to catch stray files.
std::string allBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// --- base64 ---

TEST(Base64, EncodesTheStandardVectorsAndDecodesThemBack) {
  // Lengths 0 to 6 cover each padding case: one byte left over gives "==", two give "=", none
  // gives no padding. The last vector has bytes above 0x7F and needs '/' from the standard
  // alphabet.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(eng::base64Encode(plain), coded);
    EXPECT_EQ(eng::base64Decode(coded), plain) << coded;
  }
  EXPECT_EQ(eng::base64Decode(eng::base64Encode(allBytes())), allBytes());
}

TEST(Base64, DecodeRejectsWhatIsNotBase64) {
  // Decoding is strict: padding is required and may stand only at the end, and spaces and newlines
  // are refused, not skipped.
  for (const char* bad : {"Zg=", "Zg", "Z===", "====", "Zm9v!A==", "Zm 9v", "=Zm9", "Zg==Zm9v", "Zm=v", "Zm9\n"})
    EXPECT_FALSE(eng::base64Decode(bad)) << bad;
}

// --- digests ---

TEST(Digest, Sha1AndSha256OfTheStandardVectors) {
  const std::string abc = "abc";
  // 56 bytes (448 bits) leave too little room in a 64-byte block for the end marker and the 8-byte
  // length, so the padding spills into a second block.
  const std::string long448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(eng::sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(eng::sha1Hex(abc), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(eng::sha1Hex(long448), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(eng::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(eng::sha256Hex(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(eng::sha256Hex(long448), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(eng::sha1(abc).size(), 20u);
  EXPECT_EQ(eng::toHex(eng::sha256(abc)), eng::sha256Hex(abc));
}

// --- deflate ---

TEST(Deflate, RoundTripsInTheZlibStreamFormat) {
  std::string text;
  // The 256 bytes repeat in each round, well within the deflate window, which is why the result
  // can be held to under a tenth of the input.
  for (int i = 0; i < 2000; ++i) text += "return { coins = " + std::to_string(i) + " } " + allBytes();
  const std::string packed = eng::deflateBytes(text, 9);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);  // zlib header, best compression
  EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA);
  EXPECT_LT(packed.size(), text.size() / 10);
  // The cap equals the exact size here, so the limit is inclusive; one byte less must fail, as the
  // bad-input cases check.
  EXPECT_EQ(eng::inflateBytes(packed, text.size()), text);
  EXPECT_EQ(eng::inflateBytes(eng::deflateBytes("", 9), 0), "");
}

TEST(Deflate, InflateFailsCleanlyOnBadInput) {
  const std::string text(100000, 'x');
  const std::string packed = eng::deflateBytes(text, 9);
  struct Case {
    const char* name;
    std::string input;
    std::size_t cap;
  };
  // A zlib stream ends in a four-byte checksum, so with its last byte cut or changed the text may
  // be fully unpacked and must still be refused. XOR with 1 flips one bit, so the byte surely
  // differs. Data after the end is an error too.
  const std::vector<Case> cases = {
      {"empty", "", 1000},
      {"garbage", "this is not a zlib stream at all", 1000},
      {"cut after the header", packed.substr(0, 2), text.size()},
      {"cut in the middle", packed.substr(0, packed.size() / 2), text.size()},
      {"missing checksum byte", packed.substr(0, packed.size() - 1), text.size()},
      {"corrupt checksum", packed.substr(0, packed.size() - 1) + static_cast<char>(packed.back() ^ 1), text.size()},
      {"bytes after the end", packed + "junk", text.size()},
      {"larger than allowed", packed, text.size() - 1},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(eng::inflateBytes(c.input, c.cap, &error)) << c.name;
    EXPECT_NE(error.find("inflate"), std::string::npos) << c.name;
  }
}

// --- files ---

struct FileIo : ::testing::Test {
  // Must stay above dir: members are initialised in declaration order, and dir reads tmp.path().
  testsupport::TempDir tmp{"io"};
  std::string dir = tmp.path();
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // A failed listing makes value() throw, which fails the test. The names are compared unsorted,
  // so the tests also rely on listDirectory returning them in order.
  std::vector<std::string> names() const { return eng::listDirectory(dir).value(); }
};

TEST_F(FileIo, WriteReadCopyListAndDelete) {
  const std::string bytes = allBytes();
  ASSERT_TRUE(eng::writeFileAtomic(path("a.bin"), bytes));
  EXPECT_EQ(eng::readFile(path("a.bin")), bytes);
  // Six bytes over 256: any tail of the old content would show in the next read.
  ASSERT_TRUE(eng::writeFileAtomic(path("a.bin"), "second"));
  EXPECT_EQ(eng::readFile(path("a.bin")), "second");

  ASSERT_TRUE(eng::makeDirectories(path("sub/deeper")));
  EXPECT_TRUE(eng::makeDirectories(path("sub/deeper")));  // already there
  ASSERT_TRUE(eng::copyFile(path("a.bin"), path("sub/deeper/b.bin")));
  EXPECT_EQ(eng::readFile(path("sub/deeper/b.bin")), "second");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.bin", "sub"}));  // no temporary files left

  EXPECT_TRUE(eng::fileExists(path("a.bin")));
  EXPECT_FALSE(eng::fileExists(path("sub")));
  EXPECT_TRUE(eng::directoryExists(path("sub")));
  EXPECT_FALSE(eng::directoryExists(path("a.bin")));

  EXPECT_FALSE(eng::deleteFile(path("sub")));  // never a directory
  EXPECT_TRUE(eng::deleteFile(path("a.bin")));
  EXPECT_FALSE(eng::fileExists(path("a.bin")));
  EXPECT_FALSE(eng::deleteFile(path("a.bin")));
}

TEST_F(FileIo, FailuresNameThePathAndChangeNothing) {
  ASSERT_TRUE(eng::writeFileAtomic(path("file"), "old"));
  std::string error;
  EXPECT_FALSE(eng::readFile(path("missing"), &error));
  EXPECT_NE(error.find(path("missing")), std::string::npos);
  EXPECT_FALSE(eng::writeFileAtomic(path("file/child"), "new", &error));  // the parent is a file
  EXPECT_NE(error.find(path("file/child")), std::string::npos);
  EXPECT_FALSE(eng::makeDirectories(path("file/dir")));
  EXPECT_FALSE(eng::listDirectory(path("file")));
  ASSERT_TRUE(eng::makeDirectories(path("dir")));
  EXPECT_FALSE(eng::writeFileAtomic(path("dir"), "new"));  // a directory is not replaced
  EXPECT_FALSE(eng::readFile(path("dir")));
  EXPECT_EQ(eng::readFile(path("file")), "old");
  // Also shows that the refused writes left no temporary file behind.
  EXPECT_EQ(names(), (std::vector<std::string>{"dir", "file"}));
}

TEST_F(FileIo, AWriteThatFailsHalfwayKeepsTheOldFile) {
  ASSERT_TRUE(eng::writeFileAtomic(path("game-state.lua"), "the old save"));
  // A file-size limit makes the write fail part of the way through, whoever runs the test.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. 4096 is well
  // below the 100000 bytes written, and with SIGXFSZ ignored the write returns an error instead of
  // killing the process.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // The result is kept and checked later, so that the limit, which holds for the whole process, is
  // lifted before any check can fail and print.
  const bool written = eng::writeFileAtomic(path("game-state.lua"), std::string(100000, 'n'), &error);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_FALSE(written);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(eng::readFile(path("game-state.lua")), "the old save");
  EXPECT_EQ(names(), (std::vector<std::string>{"game-state.lua"}));
}

TEST_F(FileIo, LeftoversOfKilledWritesAreRemovedAndNothingElse) {
  ASSERT_TRUE(eng::writeFileAtomic(path("save.lua"), "kept"));
  // Leftovers are named after their target: a dot, the file name, ".tmp-" and a suffix.
  for (const char* n : {".save.lua.tmp-abc123", ".save.lua.tmp-XyZ789"})
    ASSERT_TRUE(eng::writeFileAtomic(path(n), "x"));
  // Same pattern but another target, so cleaning up after save.lua must leave it alone.
  ASSERT_TRUE(eng::writeFileAtomic(path(".other.lua.tmp-abc123"), "x"));
  eng::removeAtomicWriteLeftovers(path("save.lua"));
  EXPECT_EQ(eng::readFile(path("save.lua")), "kept");
  EXPECT_FALSE(eng::fileExists(path(".save.lua.tmp-abc123")));
  EXPECT_FALSE(eng::fileExists(path(".save.lua.tmp-XyZ789")));
  EXPECT_TRUE(eng::fileExists(path(".other.lua.tmp-abc123")));
}

TEST_F(FileIo, DocumentsFolderIsTheWorkingDirectoryUnlessTheHostSetsOne) {
  EXPECT_EQ(eng::documentsFolder(), fs::current_path().string());
  eng::setDocumentsFolder(dir);
  EXPECT_EQ(eng::documentsFolder(), dir);
  // Setting nullopt means there is no folder at all, while the reset below goes back to the
  // working directory. The setting outlives this test, so the reset must come last.
  eng::setDocumentsFolder(std::nullopt);  // a device without one
  EXPECT_FALSE(eng::documentsFolder());
  eng::resetDocumentsFolder();
  EXPECT_EQ(eng::documentsFolder(), fs::current_path().string());
}

// --- JSON and identifiers ---

TEST(JsonHelpers, ParseGivesNulloptWithAMessageAndEncodeNeverThrows) {
  auto v = eng::parseJson(R"( {"status":"ok","list":[1,2.5,"x"]} )");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["status"], "ok");
  // Keys come out sorted, "list" before "status", whatever their order in the input, and the
  // spaces are dropped.
  EXPECT_EQ(eng::toJson(*v), R"({"list":[1,2.5,"x"],"status":"ok"})");
  for (const char* bad : {"", "not json", "{\"a\":", "[1,2] trailing", "<html>500</html>"}) {
    std::string error;
    EXPECT_FALSE(eng::parseJson(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  // 0xFF is never valid UTF-8, so it is replaced by U+FFFD (EF BF BD). The literals are split
  // because the "a" would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(eng::toJson(eng::Json("\xff"
                                  "a")),
            "\"\xef\xbf\xbd"
            "a\"");
}

// xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx with lower-case hex digits and y one of 8, 9, a, b.
bool isUuidV4(const std::string& s) {
  // The length is tested first, which keeps the indexes 14 and 19 in range.
  if (s.size() != 36 || s[14] != '4' || std::string("89ab").find(s[19]) == std::string::npos) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Works both ways: a missing dash and a dash in a wrong place both fail.
    if (dash != (s[i] == '-')) return false;
    if (!dash && std::string("0123456789abcdef").find(s[i]) == std::string::npos) return false;
  }
  return true;
}

TEST(Uuid, HasTheVersionFourFormAndRepeatsFromTheSameSeed) {
  const std::string a = eng::randomUuid();
  EXPECT_TRUE(isUuidV4(a)) << a;
  EXPECT_NE(a, eng::randomUuid());
  // Each call seeds a new generator, so equal seeds draw equal numbers.
  auto fromSeed = [](std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    return eng::makeUuid([&] { return gen(); });
  };
  EXPECT_TRUE(isUuidV4(fromSeed(1))) << fromSeed(1);
  EXPECT_EQ(fromSeed(1), fromSeed(1));
  EXPECT_NE(fromSeed(1), fromSeed(2));
}

}  // namespace
