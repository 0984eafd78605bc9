/*
 * Keeps typed key-value saves in memory and turns them into checksummed text files and back. A tag
 * address is split into file and tag, Open brings the file into the _files cache through
 * DecodeSaveFile, and reads and writes then work on that cached table. A write only changes the
 * table and marks it; a flush, or a Load of that file, encodes the table and replaces the file
 * through _writer. A file that could not be read or decoded is cached as Damaged, and tagged
 * writes to it are refused until it is kept aside, deleted or replaced, so its bytes are not
 * overwritten by an almost empty table. Sealing flushes once and turns later changes into silent
 * successes.
 */
#include "platform/SaveFileStore.h"

#include "platform/ParseNumber.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

namespace anvil {
namespace {

constexpr std::string_view kMagic = "ANVIL-SAVE v";
constexpr int kFormatVersion = 1;
// Bounds both sides: the writer's buffer and how far in the reader accepts the first newline. The
// longest header is 12 magic bytes, 1 version digit, 5 + 20 for the length, 7 + 8 for the checksum
// and a newline, 54 in all, so snprintf never cuts it.
constexpr std::size_t kMaxHeader = 96;
constexpr std::string_view kTagMark = "?tag=";

// The letter opens each body line and must match the cases in DecodeLine, or saved values can no
// longer be read back.
char TypeChar(SaveType type) {
  switch (type) {
    case SaveType::Int: return 'i';
    case SaveType::Float: return 'f';
    case SaveType::Double: return 'd';
    case SaveType::Bool: return 'b';
    case SaveType::String: return 's';
  }
  return '?';
}

// Escaping newlines keeps each entry on one line. "=" matters only in a tag, because DecodeLine
// splits at the first unescaped one; a string value may hold it raw. The unsigned parameter lets
// bytes from 0x80 up, such as UTF-8 text, pass unchanged.
bool NeedsEscape(unsigned char c, bool inTag) { return c < 0x20 || c == 0x7F || c == '\\' || (inTag && c == '='); }

// Copies clean stretches in one go and breaks them only at bytes that need an escape. The tag a=b
// becomes a\=b, and byte 0x1B becomes \x1b: the high half 1 gives "1", the low half 11 gives "b".
void AppendEscaped(std::string& out, std::string_view text, bool inTag) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run = 0;  // start of the pending run of bytes that need no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!NeedsEscape(c, inTag)) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    out += '\\';
    switch (c) {
      case '\\': out += '\\'; break;
      case '=': out += '='; break;
      case '\n': out += 'n'; break;
      case '\r': out += 'r'; break;
      case '\t': out += 't'; break;
      default:
        out += 'x';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  // The stretch after the last escape is still pending here; for text without escapes it is the
  // whole text.
  out.append(text.data() + run, text.size() - run);
}

// Takes lowercase only, as the writer emits it, so an uppercase checksum or escape counts as
// damage.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes AppendEscaped; false for an escape the writer never makes.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last byte has nothing to escape.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case '=': out += '='; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Here i is at the "x", so both i + 1 and i + 2 must lie inside the text.
        if (i + 2 >= text.size()) return false;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

template <class T>
void AppendNumber(std::string& out, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    out += ShortestText(value);
  } else {
    // 64 bytes hold any integer passed here; if the conversion did fail, the empty range would
    // append nothing.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
  }
}

// Leaves the caller's value untouched when the text does not parse.
template <class T>
bool ReadNumber(std::string_view text, T& value) {
  const std::optional<T> parsed = ParseNumber<T>(text);
  if (parsed) value = *parsed;
  return parsed.has_value();
}

// Reads a decimal count with no sign and no leading zero.
bool ParseCount(std::string_view text, std::uint64_t& value) {
  // At most 15 digits keeps the count far below the 64-bit limit. "0" passes, while "01" is
  // refused, so each number has one spelling.
  if (text.empty() || text.size() > 15 || (text.size() > 1 && text[0] == '0')) return false;
  return ReadNumber(text, value);
}

// The data stays an empty table, so nothing half decoded reaches the caller.
LoadResult Damaged(std::string reason) {
  LoadResult result;
  result.status = LoadStatus::Damaged;
  result.reason = std::move(reason);
  return result;
}

// Multiplying kOnes by a character repeats it in all eight bytes; an XOR with that pattern turns
// each matching byte into zero, which ZeroBytes then finds.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;

// The top bit of each byte of `x` that is zero, and no other bit.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) { return ~(((x & ~kHigh) + ~kHigh) | x | ~kHigh); }

// Reads one body line into `entry`; false for a line the writer never makes.
bool DecodeLine(std::string_view line, SaveData::Entry& entry, std::string& scratch) {
  // The shortest line is a type letter, a space and "="; the size test also guards the read of
  // line[1].
  if (line.size() < 3 || line[1] != ' ') return false;
  // The separator is the first "=" that is not escaped; tags escape theirs.
  std::size_t sep = 2;
  bool escaped = false;
  // Eight bytes at a time up to the first "=" or backslash, then byte by byte.
  while (sep + 8 <= line.size()) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + sep, 8);
    const std::uint64_t marks = ZeroBytes(word ^ (kOnes * '=')) | ZeroBytes(word ^ (kOnes * '\\'));
    if (marks != 0) {
      // The lowest mark is the first match because the word's lowest byte is the first character,
      // as on a little-endian machine. For "s Name=Ann Lee" the word is "Name=Ann": "=" is byte 4,
      // its mark is bit 39, 39 / 8 is 4, and sep moves from 2 to 6.
      sep += static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
      break;
    }
    sep += 8;
  }
  for (; sep < line.size(); ++sep) {
    const char c = line[sep];
    if (c == '=') break;
    if (c == '\\') {
      escaped = true;
      // Steps over the escaped character, so the "=" in "\=" is not taken for the separator.
      ++sep;
    }
  }
  // No separator was found. A trailing backslash pushes sep one past the end, hence >= and not ==.
  if (sep >= line.size()) return false;
  const std::string_view rawTag = line.substr(2, sep - 2);
  if (escaped) {
    if (!Unescape(rawTag, entry.first)) return false;
  } else {
    entry.first.assign(rawTag);
  }
  const std::string_view text = line.substr(sep + 1);
  SaveValue& value = entry.second;
  // Each case names the alternative it emplaces, so the stored type is exactly that of the letter;
  // SaveData::Read does no conversion later.
  switch (line[0]) {
    case 'i': {
      int v = 0;
      if (!ReadNumber(text, v)) return false;
      value.emplace<int>(v);
      return true;
    }
    case 'f': {
      float v = 0;
      if (!ReadNumber(text, v)) return false;
      value.emplace<float>(v);
      return true;
    }
    case 'd': {
      double v = 0;
      if (!ReadNumber(text, v)) return false;
      value.emplace<double>(v);
      return true;
    }
    case 'b':
      if (text == "true") {
        value.emplace<bool>(true);
      } else if (text == "false") {
        value.emplace<bool>(false);
      } else {
        return false;
      }
      return true;
    case 's':
      if (text.find('\\') == std::string_view::npos) {
        value.emplace<std::string>(text);
      } else {
        // The scratch string belongs to the caller and keeps its capacity from line to line; the
        // value gets its own copy.
        if (!Unescape(text, scratch)) return false;
        value.emplace<std::string>(scratch);
      }
      return true;
    default: return false;
  }
}

// The number of newline bytes in `text`, eight at a time.
std::size_t CountNewlines(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  // Each full word adds 0 to 8, which fits the byte the sum is taken from; the loop below counts
  // the remaining 0 to 7 bytes.
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // One bit per newline byte, at its top; the multiply sums them into the top byte.
    count += static_cast<std::size_t>(((ZeroBytes(word ^ (kOnes * '\n')) >> 7) * kOnes) >> 56);
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

// Byte order of two tags, without a library call for the short tags of a save.
bool TagLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compares as unsigned, the same order std::string uses. With signed char, tags with bytes
    // from 0x80 up would sort differently here than in LowerBound, and lookups would miss them.
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// Gives a fixed-width, sortable stamp: 5 March 2024, 07:08:09 becomes 20240305-070809.
std::string TimeStamp(DateTime now) {
  const CivilTime c = now.ToCivil();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d-%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buffer;
}

bool PathExists(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling link still counts as present and KeepFileAside will
  // not pick its name.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::optional<SaveType> SaveData::TypeOf(std::string_view tag) const {
  const SaveValue* value = Find(tag);
  if (value == nullptr) return std::nullopt;
  // The cast holds only while SaveType lists its values in the order of SaveValue's alternatives;
  // EncodeSaveFile relies on the same match.
  return static_cast<SaveType>(value->index());
}

// Each change goes through here, so other holders of a shared table keep their old contents. It
// may swap the table, which invalidates iterators taken from Values() before the call; callers
// therefore carry an index across it.
SaveData::Map& SaveData::Mutable() {
  if (!_values) {
    _values = std::make_shared<Map>();
  } else if (_values.use_count() > 1) {
    _values = std::make_shared<Map>(*_values);
  }
  return *_values;
}

SaveData::Map::const_iterator SaveData::LowerBound(std::string_view tag) const {
  const Map& values = Values();
  // The binary search needs the table sorted by tag bytes, which each insertion keeps up.
  return std::lower_bound(values.begin(), values.end(), tag,
                          [](const Entry& e, std::string_view t) { return std::string_view(e.first) < t; });
}

const SaveValue* SaveData::Find(std::string_view tag) const {
  auto it = LowerBound(tag);
  return it != Values().end() && it->first == tag ? &it->second : nullptr;
}

bool SaveData::Set(std::string_view tag, SaveValue value) {
  const auto at = LowerBound(tag) - Values().begin();
  if (at < static_cast<std::ptrdiff_t>(Size()) && Values()[static_cast<std::size_t>(at)].first == tag) {
    // Tested before Mutable(), so storing an equal value neither copies a shared table nor makes
    // the store rewrite the file. Equality includes the type: an int 1 and a float 1 differ.
    if (Values()[static_cast<std::size_t>(at)].second == value) return false;
    Mutable()[static_cast<std::size_t>(at)].second = std::move(value);
    return true;
  }
  Map& values = Mutable();
  // Inserting at the lower bound keeps the table sorted without a new sort.
  values.emplace(values.begin() + at, std::string(tag), std::move(value));
  return true;
}

bool SaveData::Erase(std::string_view tag) {
  const auto at = LowerBound(tag) - Values().begin();
  if (at == static_cast<std::ptrdiff_t>(Size()) || Values()[static_cast<std::size_t>(at)].first != tag) return false;
  Map& values = Mutable();
  values.erase(values.begin() + at);
  return true;
}

bool SaveData::AppendNew(std::string tag, SaveValue value) {
  // A file the store wrote lists its tags in order, so each one goes at the end after one comparison.
  if (Empty() || Values().back().first < tag) {
    Mutable().emplace_back(std::move(tag), std::move(value));
    return true;
  }
  const auto at = LowerBound(tag) - Values().begin();
  // The index is in range: the last tag is not below the new one, so the lower bound is at or
  // before the last entry.
  if (Values()[static_cast<std::size_t>(at)].first == tag) return false;
  Map& values = Mutable();
  values.emplace(values.begin() + at, std::move(tag), std::move(value));
  return true;
}

std::string_view LoadStatusName(LoadStatus status) {
  switch (status) {
    case LoadStatus::Ok: return "ok";
    case LoadStatus::Missing: return "missing";
    case LoadStatus::Damaged: return "damaged";
  }
  return "unknown";
}

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.data(), bytes.size()));
}

// An int 5 under Coin becomes the line "i Coin=5" plus a newline, 9 bytes, so a file with just
// that tag says len=9. Length and checksum cover the body only, which is why it is built before
// the header.
std::string EncodeSaveFile(const SaveData& data) {
  std::string body;
  body.reserve(data.Size() * 24);
  for (const auto& [tag, value] : data.Entries()) {
    body += TypeChar(static_cast<SaveType>(value.index()));
    body += ' ';
    AppendEscaped(body, tag, true);
    body += '=';
    switch (static_cast<SaveType>(value.index())) {
      case SaveType::Int: AppendNumber(body, std::get<int>(value)); break;
      case SaveType::Float: AppendNumber(body, std::get<float>(value)); break;
      case SaveType::Double: AppendNumber(body, std::get<double>(value)); break;
      case SaveType::Bool: body += std::get<bool>(value) ? "true" : "false"; break;
      case SaveType::String: AppendEscaped(body, std::get<std::string>(value), false); break;
    }
    body += '\n';
  }
  char header[kMaxHeader];
  const int length = std::snprintf(header, sizeof header, "%.*s%d len=%zu crc32=%08x\n",
                                   static_cast<int>(kMagic.size()), kMagic.data(), kFormatVersion, body.size(),
                                   static_cast<unsigned>(Crc32(body)));
  std::string out;
  out.reserve(static_cast<std::size_t>(length) + body.size());
  out.append(header, static_cast<std::size_t>(length));
  out += body;
  return out;
}

// Checks go from cheap to costly: header shape, version, body length, checksum, and only then the
// lines. The first failure gives the reason, so a cut-off file is reported as truncated and not as
// a checksum mismatch.
LoadResult DecodeSaveFile(std::string_view bytes) {
  if (bytes.empty()) return Damaged("empty file");
  const std::size_t newline = bytes.find('\n');
  if (newline == std::string_view::npos || newline > kMaxHeader) return Damaged("no header line");
  std::string_view header = bytes.substr(0, newline);
  if (!header.starts_with(kMagic)) return Damaged("not a save file");
  header.remove_prefix(kMagic.size());

  // After the magic, "1 len=9 crc32=..." has lenAt 1 and crcAt 7: the version is the text before
  // 1, and the length starts at 6 and is 7 - 1 - 5 = 1 character long. The subtraction cannot go
  // below zero, because " len=" has no second space where " crc32=" could begin.
  const std::size_t lenAt = header.find(" len=");
  const std::size_t crcAt = header.find(" crc32=");
  if (lenAt == std::string_view::npos || crcAt == std::string_view::npos || crcAt < lenAt) {
    return Damaged("malformed header");
  }
  std::uint64_t version = 0;
  std::uint64_t length = 0;
  const std::string_view crcText = header.substr(crcAt + 7);
  if (!ParseCount(header.substr(0, lenAt), version) ||
      !ParseCount(header.substr(lenAt + 5, crcAt - lenAt - 5), length) || crcText.size() != 8) {
    return Damaged("malformed header");
  }
  std::uint32_t crc = 0;
  for (char c : crcText) {
    const int d = HexDigit(c);
    if (d < 0) return Damaged("malformed header");
    crc = crc << 4 | static_cast<std::uint32_t>(d);
  }
  if (version != kFormatVersion) return Damaged("unsupported version " + std::to_string(version));

  const std::string_view body = bytes.substr(newline + 1);
  if (body.size() < length) {
    return Damaged("truncated: " + std::to_string(body.size()) + " of " + std::to_string(length) + " body bytes");
  }
  if (body.size() > length) return Damaged("trailing bytes after the body");
  if (Crc32(body) != crc) return Damaged("checksum mismatch");

  LoadResult result;
  result.status = LoadStatus::Ok;
  // The writer lists the tags in byte order, so each line goes at the end of the table after one
  // comparison; a file written some other way takes the slow way in.
  SaveData::Map entries;
  entries.reserve(CountNewlines(body));
  std::string scratch;
  std::size_t lineNumber = 1;
  std::size_t pos = 0;
  while (pos < body.size()) {
    ++lineNumber;
    const std::size_t end = body.find('\n', pos);
    if (end == std::string_view::npos) return Damaged("line " + std::to_string(lineNumber) + " has no end");
    SaveData::Entry& entry = entries.emplace_back();
    if (!DecodeLine(body.substr(pos, end - pos), entry, scratch)) {
      return Damaged("malformed line " + std::to_string(lineNumber));
    }
    // Compares with the entry just before; equal tags also land here, so duplicates are caught.
    if (entries.size() > 1 && !TagLess(entries[entries.size() - 2].first, entry.first)) {
      SaveData::Entry out = std::move(entry);
      entries.pop_back();
      auto at = std::lower_bound(entries.begin(), entries.end(), out.first,
                                 [](const SaveData::Entry& e, const std::string& t) { return e.first < t; });
      // The iterator can be dereferenced without an end test: the last remaining tag is not below
      // this one, so the search stops at it or earlier.
      if (at->first == out.first) return Damaged("duplicate tag on line " + std::to_string(lineNumber));
      entries.insert(at, std::move(out));
    }
    pos = end + 1;
  }
  result.data = SaveData(std::move(entries));
  return result;
}

// "Save.txt?tag=Coin" has the mark at 8, so the file is the first 8 characters and the tag starts
// at 8 + 5 = 13. A later "?tag=" stays part of the tag, while a "?" left in the file part fails
// the name check.
std::optional<TagAddress> ParseTagAddress(std::string_view address) {
  TagAddress parsed;
  const std::size_t mark = address.find(kTagMark);
  if (mark == std::string_view::npos) {
    parsed.file = address;
  } else {
    parsed.file = address.substr(0, mark);
    parsed.tag = std::string(address.substr(mark + kTagMark.size()));
    if (parsed.tag->empty()) return std::nullopt;
  }
  if (!IsValidStoreFileName(parsed.file)) return std::nullopt;
  return parsed;
}

bool IsValidStoreFileName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  // The explicit length 4 keeps the NUL in the set; a plain literal would end before it.
  return name.find_first_of(std::string_view("/\\?\0", 4)) == std::string_view::npos;
}

KeepAsideResult KeepFileAside(const std::filesystem::path& path, DateTime now) {
  KeepAsideResult result;
  const std::string base = path.filename().string() + ".damaged-" + TimeStamp(now);
  std::string name = base;
  // The first name tried has no number, so a second file kept aside in the same second gets "-2".
  // The new name stays in the same folder, which lets a rename do the move.
  for (int n = 2; PathExists(path.parent_path() / name); ++n) name = base + "-" + std::to_string(n);
  result.status = RenameDurably(path, path.parent_path() / name);
  if (result.status) result.keptAs = name;
  return result;
}

SaveFileStore::SaveFileStore(std::filesystem::path root, const IClock* clock)
    : _root(std::move(root)), _clock(clock) {
  // A folder that cannot be created is not reported here; it shows when a write into it fails.
  std::error_code ignored;
  std::filesystem::create_directories(_root, ignored);
  // A kill between the create and the rename of a rewrite leaves its temp file; no write is under way now.
  AtomicWriter::RemoveLeftovers(_root);
}

// Reads a file once and then serves the cached state, a Damaged one included. A missing file keeps
// the default Missing state with no tags, so a write can create it.
SaveFileStore::FileState& SaveFileStore::Open(const std::string& fileName) {
  auto it = _files.find(fileName);
  if (it != _files.end()) return it->second;
  FileState state;
  FileRead read = ReadWholeFile(PathOf(fileName), MAX_FILE_BYTES);
  if (read.status) {
    LoadResult loaded = DecodeSaveFile(read.bytes);
    state.disk = loaded.status;
    state.reason = std::move(loaded.reason);
    state.data = std::move(loaded.data);
  } else if (read.status.error != ENOENT) {
    // A file that exists but cannot be read is treated as damaged, not missing; otherwise the next
    // flush would replace its contents with only the new tags.
    state.disk = LoadStatus::Damaged;
    state.reason = read.status.message;
  }
  return _files.emplace(fileName, std::move(state)).first->second;
}

// Clears the marks only when the commit count has moved. A failure before the rename leaves them
// set for the next try; a failure after it still returns the error, but the data counts as
// written.
IoStatus SaveFileStore::FlushFile(const std::string& fileName, FileState& state) {
  const std::uint64_t before = _writer.Commits();
  IoStatus status = _writer.Replace(PathOf(fileName), EncodeSaveFile(state.data));
  // Once the rename is done the new content is in place, even when the folder sync after it failed.
  if (_writer.Commits() != before) {
    state.dirty = false;
    state.deferred = false;
    state.disk = LoadStatus::Ok;
    state.reason.clear();
    ++_rewrites;
  }
  return status;
}

LoadResult SaveFileStore::Load(std::string_view fileName) {
  LoadResult result;
  if (!IsValidStoreFileName(fileName)) {
    result.reason = "invalid file name";
    return result;
  }
  const std::string name(fileName);
  auto it = _files.find(name);
  if (it != _files.end() && it->second.Pending()) {
    IoStatus status = FlushFile(name, it->second);
    // An error that came after the content got in place is not recorded as unsaved.
    _lastWrite = it->second.Pending() ? status : IoStatus::Ok();
    if (it->second.Pending()) {
      // The disk still holds older content here, so reading it would lose the pending changes; the
      // cached table is handed out instead.
      result.status = LoadStatus::Ok;
      result.reason = status.message;
      result.data = it->second.data;
      return result;
    }
  }
  FileRead read = ReadWholeFile(PathOf(name), MAX_FILE_BYTES);
  if (read.status) {
    result = DecodeSaveFile(read.bytes);
  } else if (read.status.error == ENOENT) {
    result.status = LoadStatus::Missing;
  } else {
    result.status = LoadStatus::Damaged;
    result.reason = read.status.message;
  }
  // The cache takes what was just read, sharing its table with the returned result, so changes
  // made to the file from outside are picked up here.
  FileState& state = _files[name];
  state.disk = result.status;
  state.reason = result.reason;
  state.data = result.data;
  state.dirty = false;
  state.deferred = false;
  return result;
}

bool SaveFileStore::Exists(std::string_view address) {
  auto parsed = ParseTagAddress(address);
  if (!parsed) return false;
  if (!parsed->tag) {
    auto it = _files.find(parsed->file);
    // Pending changes count as an existing file, since the next flush will create it.
    if (it != _files.end() && it->second.Pending()) return true;
    return PathExists(PathOf(parsed->file));
  }
  FileState& state = Open(parsed->file);
  return state.disk != LoadStatus::Damaged && state.data.Exists(*parsed->tag);
}

std::optional<int> SaveFileStore::ReadInt(std::string_view address) {
  auto r = Read<int>(address);
  return r.ok() ? std::optional<int>(r.value) : std::nullopt;
}

std::optional<std::string> SaveFileStore::ReadString(std::string_view address) {
  auto r = Read<std::string>(address);
  return r.ok() ? std::optional<std::string>(std::move(r.value)) : std::nullopt;
}

IoStatus SaveFileStore::Seal() {
  // The flush must come before the flag, because Flush() does nothing once the store is sealed.
  IoStatus status = Flush();
  _sealed = true;
  return status;
}

bool SaveFileStore::DroppedBySeal(std::string_view what) {
  if (!_sealed) return false;
  if (!_sealNoted) {
    _sealNoted = true;
    Log::Info("the save store is sealed until the next start: " + std::string(what) + " and what follows are dropped");
  }
  return true;
}

IoStatus SaveFileStore::Write(std::string_view address, SaveValue value, WriteWhen when) {
  // Reports success when sealed, so callers do not take the deliberate drop for a disk error.
  if (DroppedBySeal(address)) return IoStatus::Ok();
  auto parsed = ParseTagAddress(address);
  if (!parsed || !parsed->tag) return IoStatus::Fail(EINVAL, "not a tag address: " + std::string(address));
  FileState& state = Open(parsed->file);
  if (state.disk == LoadStatus::Damaged) {
    return IoStatus::Fail(EBADMSG, parsed->file + " is damaged (" + state.reason +
                                       "); keep it aside or delete it before writing");
  }
  // Marks the file only if the table changed, so writing the same value each frame causes no
  // rewrite.
  if (state.data.Set(*parsed->tag, std::move(value))) state.Mark(when);
  return IoStatus::Ok();
}

IoStatus SaveFileStore::Delete(std::string_view address, WriteWhen when) {
  if (DroppedBySeal(address)) return IoStatus::Ok();
  auto parsed = ParseTagAddress(address);
  if (!parsed) return IoStatus::Fail(EINVAL, "not a store address: " + std::string(address));
  if (parsed->tag) {
    FileState& state = Open(parsed->file);
    if (state.disk == LoadStatus::Damaged) {
      return IoStatus::Fail(EBADMSG, parsed->file + " is damaged (" + state.reason + ")");
    }
    if (state.data.Erase(*parsed->tag)) state.Mark(when);
    return IoStatus::Ok();
  }
  // Needs no Damaged check: deleting is one of the ways out of that state. The cached state goes
  // only when the removal succeeds, so a failure keeps its pending writes.
  IoStatus status = RemoveFileDurably(PathOf(parsed->file));
  if (status) _files.erase(parsed->file);
  return status;
}

IoStatus SaveFileStore::Clear(std::string_view fileName) {
  if (DroppedBySeal(fileName)) return IoStatus::Ok();
  if (!IsValidStoreFileName(fileName)) return IoStatus::Fail(EINVAL, "not a store file name: " + std::string(fileName));
  FileState& state = Open(std::string(fileName));
  if (state.disk == LoadStatus::Damaged) {
    return IoStatus::Fail(EBADMSG, std::string(fileName) + " is damaged (" + state.reason + ")");
  }
  state.data.Clear();
  // Set even if the table was already empty, so the next flush writes a file with just a header.
  // Copies handed out by an earlier Load keep their tags.
  state.dirty = true;
  return IoStatus::Ok();
}

// Goes on to the other files after a failure. It returns the first error of any kind, while
// _lastWrite records only a file whose content did not get in place; with nothing pending,
// _lastWrite stays as it was.
IoStatus SaveFileStore::Flush() {
  if (_sealed) return IoStatus::Ok();
  IoStatus first = IoStatus::Ok();
  std::optional<IoStatus> unsaved;  // a file whose new content did not get in place
  bool wrote = false;
  for (auto& [name, state] : _files) {
    if (!state.Pending()) continue;
    wrote = true;
    IoStatus status = FlushFile(name, state);
    if (!status && state.Pending() && !unsaved) unsaved = status;
    if (!status && first) first = std::move(status);
  }
  if (wrote) _lastWrite = unsaved.value_or(IoStatus::Ok());
  return first;
}

IoStatus SaveFileStore::CheckWritable() {
  // A scratch file as large as a busy save, written the way every save is (fresh temp file, sync,
  // rename), so a full disk shows here and not at the first save that fails. Its name has a leading dot,
  // which the store never addresses.
  const std::filesystem::path probe = _root / ".write-check";
  // The scratch file is removed whatever the outcome, and the status is taken before that, so the
  // removal cannot affect the result.
  IoStatus status = _writer.Replace(probe, std::string(WRITE_CHECK_BYTES, '\0'), 0600);
  ::unlink(probe.c_str());
  if (!status.ok()) {
    status = IoStatus::Fail(status.error, "cannot write a file in " + _root.string() + ": " + std::strerror(status.error));
  }
  _lastWrite = status;
  return status;
}

bool SaveFileStore::HasPendingWrites() const {
  for (const auto& [name, state] : _files) {
    if (state.Pending()) return true;
  }
  return false;
}

// Looks at dirty alone, so writes that can wait do not trigger a flush, though any flush carries
// them along.
bool SaveFileStore::HasWritesDueNow() const {
  for (const auto& [name, state] : _files) {
    if (state.dirty) return true;
  }
  return false;
}

IoStatus SaveFileStore::WriteBytes(std::string_view fileName, std::span<const std::uint8_t> bytes) {
  if (DroppedBySeal(fileName)) return IoStatus::Ok();
  if (!IsValidStoreFileName(fileName)) return IoStatus::Fail(EINVAL, "invalid file name: " + std::string(fileName));
  IoStatus status = _writer.Replace(PathOf(fileName),
                                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Forgets the cached table and its pending tagged writes, which would otherwise be flushed over
  // the new bytes; the next access reads the file again.
  if (status) _files.erase(std::string(fileName));
  _lastWrite = status;
  return status;
}

std::optional<std::vector<std::uint8_t>> SaveFileStore::ReadBytes(std::string_view fileName, IoStatus* status) {
  if (!IsValidStoreFileName(fileName)) {
    if (status) *status = IoStatus::Fail(EINVAL, "invalid file name: " + std::string(fileName));
    return std::nullopt;
  }
  // Reads the disk directly, so tagged writes still pending for this file are not in the result.
  FileRead read = ReadWholeFile(PathOf(fileName), MAX_FILE_BYTES);
  if (status) *status = read.status;
  if (!read.status) return std::nullopt;
  return std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.end());
}

KeepAsideResult SaveFileStore::KeepAside(std::string_view fileName) {
  if (!IsValidStoreFileName(fileName)) {
    return {IoStatus::Fail(EINVAL, "invalid file name: " + std::string(fileName)), {}};
  }
  KeepAsideResult result = KeepFileAside(PathOf(fileName), (_clock ? _clock->Now() : _systemClock.Now()));
  // Without this the cached Damaged state would go on refusing writes after the file has moved
  // away.
  if (result.status) _files.erase(std::string(fileName));
  return result;
}

void SaveData::WarnWrongType(std::string_view tag) {
  Log::Warning("save tag \"" + std::string(tag) + "\" holds a value of another type; it is ignored");
}

}  // namespace anvil
