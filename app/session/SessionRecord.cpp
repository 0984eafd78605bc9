/*
 * Keeps the start state and the inputs of a game session as lines of JSON and reads them back, so
 * that the session can be played again. MakeRecordHeader gathers the options, a checksum of the
 * tables and the bytes of the save folder. SessionRecorder writes them as the first line and then
 * adds a line for each input. ReadSessionRecord checks such a file and rebuilds the same
 * structures, and OptionsFromRecord turns the header back into start options. Writer and reader
 * agree on key names, kFormat and kVersion, so a change on one side needs the same change on the
 * other.
 */
#include "app/session/SessionRecord.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/Crypto.h"
#include "platform/DateTimeText.h"
#include "platform/NumberText.h"
#include "platform/SaveFileStore.h"

namespace anvil {
namespace {

using nlohmann::json;

constexpr const char* kFormat = "anvil-session-record";
// The reader accepts exactly this number, so raising it turns away all earlier records. A key that
// is read with a default, as adNetwork and backend are, can be added without raising it.
constexpr int kVersion = 1;
// The largest record read back: a long session of many inputs, far below this.
constexpr std::size_t kMaxRecordBytes = std::size_t{256} << 20;

// A folder that cannot be opened gives the same empty list as an empty folder, because the error
// code overload yields an end iterator instead of throwing. Sub-folders are not entered.
std::vector<std::filesystem::path> RegularFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code typeError;
    if (entry.is_regular_file(typeError)) files.push_back(entry.path());
  }
  // The order of a directory iterator is unspecified. TablesChecksum joins the files in this
  // order, so without the sort equal folders could give different checksums.
  std::sort(files.begin(), files.end());
  return files;
}

// Coordinates are stored as strings, and ReadFloat insists on that: a JSON number in their place
// is refused.
std::string FloatText(float v) { return ShortestText(v); }

// The messages name only the key; ReadSessionRecord puts the file and line number in front of
// them.
float ReadFloat(const json& line, const char* key) {
  if (!line.contains(key) || !line[key].is_string()) throw std::runtime_error(std::string("no ") + key);
  const std::string text = line[key].get<std::string>();
  const std::optional<float> v = ParseFloat(text);
  if (!v) throw std::runtime_error(std::string("bad ") + key);
  return *v;
}

}  // namespace

std::string TablesChecksum(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& file : RegularFiles(folder)) {
    FileRead read = ReadWholeFile(file, SaveFileStore::MAX_FILE_BYTES);
    // One unreadable file empties the whole result, so a checksum never stands for just a part of
    // the tables.
    if (!read.status) return {};
    // Name and size go in front of the bytes so that shifting content between name and file
    // changes the digest. A file "ab" holding "c" and a file "a" holding "bc" would both add "abc"
    // without them; with them the sizes 1 and 2 and the separators differ.
    all += file.filename().string();
    all += '\0';
    all += std::to_string(read.bytes.size());
    all += '\0';
    all += read.bytes;
  }
  const auto digest = Crypto::Sha256(all);
  return Crypto::Hex(digest);
}

std::map<std::string, std::string> SaveFolderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& file : RegularFiles(folder)) {
    FileRead read = ReadWholeFile(file, SaveFileStore::MAX_FILE_BYTES);
    // Unlike in TablesChecksum, a file that cannot be read is left out and the others are kept.
    if (read.status) files[file.filename().string()] = std::move(read.bytes);
  }
  return files;
}

SessionRecordHeader MakeRecordHeader(const std::string& program, const SessionOptions& options, bool firstFrame) {
  SessionRecordHeader h;
  h.program = program;
  h.seed = options.seed;
  // Without a given start time the clock is read once here, and OptionsFromRecord later hands that
  // same reading to the replay.
  h.now = options.now ? *options.now : SystemClock().Now();
  h.tables = TablesChecksum(options.tablesDir);
  h.scene = options.scene;
  h.channel = options.channel;
  h.login = options.login;
  h.network = options.network;
  h.adNetwork = options.adNetwork;
  h.permission = options.permission;
  h.deviceLanguage = options.deviceLanguage;
  h.backend = options.backend;
  h.firstFrame = firstFrame;
  h.files = SaveFolderFiles(options.saveDir);
  // A social profile kept elsewhere travels as the one a save folder holds by default.
  if (!options.socialProfile.empty()) {
    FileRead profile = ReadWholeFile(options.socialProfile, SaveFileStore::MAX_FILE_BYTES);
    // This replaces a file of the same name taken from the save folder. When the profile cannot be
    // read, the folder's own copy stays.
    if (profile.status) h.files["SocialProfile.json"] = std::move(profile.bytes);
  }
  return h;
}

// Nothing is written to `saveDir` here: the caller has to put the header's files there before the
// session starts. A separate social profile needs no option of its own, as it is already among
// those files.
SessionOptions OptionsFromRecord(const SessionRecordHeader& header, const std::filesystem::path& saveDir,
                                 const std::filesystem::path& tablesDir) {
  SessionOptions options;
  options.saveDir = saveDir;
  options.tablesDir = tablesDir;
  options.seed = header.seed;
  options.now = header.now;
  options.scene = header.scene;
  options.channel = header.channel;
  options.login = header.login;
  options.network = header.network;
  options.adNetwork = header.adNetwork;
  options.permission = header.permission;
  options.deviceLanguage = header.deviceLanguage;
  options.backend = header.backend;
  options.fixedClock = true;
  return options;
}

SessionRecorder::SessionRecorder(const std::filesystem::path& file, const SessionRecordHeader& header) {
  out_ = std::fopen(file.c_str(), "wb");
  if (!out_) throw std::runtime_error("cannot write the record " + file.string());
  json files = json::object();
  // Save files may hold any bytes, while a JSON string has to be valid UTF-8, so the contents
  // travel as Base64.
  for (const auto& [name, bytes] : header.files) files[name] = Crypto::Base64Encode(std::string_view(bytes));
  WriteLine({{"format", kFormat},
             {"version", kVersion},
             {"program", header.program},
             {"seed", header.seed},
             {"now", FormatIso8601(header.now)},
             {"tables", header.tables},
             {"scene", header.scene},
             {"channel", header.channel},
             {"login", header.login},
             {"network", header.network},
             {"adNetwork", header.adNetwork},
             {"permission", header.permission},
             {"deviceLanguage", header.deviceLanguage},
             {"backend", header.backend},
             {"firstFrame", header.firstFrame},
             {"files", files}});
}

SessionRecorder::~SessionRecorder() {
  // Without End the record has no end line: it shows that the program did not end normally.
  if (out_) std::fclose(out_);
}

void SessionRecorder::WriteLine(const json& line) {
  // The indent of -1 keeps the object on one line, and newlines inside strings are escaped, so the
  // added newline is the only one and ends the record line. Invalid UTF-8 in a driver's line
  // becomes a replacement character; the default handler would throw in the middle of a session.
  const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  std::fwrite(text.data(), 1, text.size(), out_);
  // Without the flush the last lines would sit in the stdio buffer and be lost when the process
  // dies.
  std::fflush(out_);
}

// Only the keys that belong to the kind are written, and the reader demands the same ones. Not to
// be called after End, since the reader refuses an input behind the end line.
void SessionRecorder::Input(const SessionInput& input) {
  json line = {{"frame", input.frame}, {"input", input.kind}};
  if (input.kind == "line") line["line"] = input.line;
  if (input.kind == "down" || input.kind == "move" || input.kind == "up") {
    // Kept as the exact floats the game saw, so the replay touches the same point.
    line["x"] = FloatText(input.x);
    line["y"] = FloatText(input.y);
  }
  if (input.kind == "resume") line["away"] = input.away;
  WriteLine(line);
}

void SessionRecorder::End(uint64_t frame) {
  // A second end line would make the reader reject the record, so repeated calls do nothing.
  if (ended_) return;
  ended_ = true;
  WriteLine({{"end", frame}});
}

SessionRecord ReadSessionRecord(const std::filesystem::path& file) {
  FileRead read = ReadWholeFile(file, kMaxRecordBytes);
  if (!read.status) throw std::runtime_error("cannot read the record: " + read.status.message);
  SessionRecord record;
  size_t lineNumber = 0;
  size_t pos = 0;
  bool haveHeader = false;
  const std::string& text = read.bytes;
  while (pos < text.size()) {
    // A last line without a newline makes find return npos, which min turns into the text size.
    // For "ab\ncd" the ends are 2 and 5, and pos goes to 3 and then to 6, which ends the loop.
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank lines are counted before they are skipped, so the number in a message matches the one
    // in an editor.
    ++lineNumber;
    if (raw.empty()) continue;
    const std::string where = file.filename().string() + ":" + std::to_string(lineNumber) + ": ";
    const json line = json::parse(raw, nullptr, false);
    if (line.is_discarded() || !line.is_object()) throw std::runtime_error(where + "not a JSON object");
    try {
      // The first line that is not blank has to be the header; each later one is an input or the
      // end.
      if (!haveHeader) {
        if (line.value("format", "") != kFormat) throw std::runtime_error("not a session record");
        if (line.value("version", 0) != kVersion) throw std::runtime_error("unsupported record version");
        SessionRecordHeader& h = record.header;
        h.program = line.at("program").get<std::string>();
        h.seed = line.at("seed").get<uint64_t>();
        const auto now = ParseIso8601(line.at("now").get<std::string>());
        if (!now) throw std::runtime_error("bad start clock");
        h.now = *now;
        h.tables = line.at("tables").get<std::string>();
        h.scene = line.at("scene").get<std::string>();
        h.channel = line.at("channel").get<std::string>();
        h.login = line.at("login").get<std::string>();
        h.network = line.at("network").get<std::string>();
        // A key read with `value` may be absent and then takes the default; one read with `at`
        // throws when it is missing.
        h.adNetwork = line.value("adNetwork", "watch");
        h.permission = line.at("permission").get<std::string>();
        h.deviceLanguage = line.at("deviceLanguage").get<std::string>();
        h.backend = line.value("backend", "");
        h.firstFrame = line.at("firstFrame").get<bool>();
        for (const auto& [name, value] : line.at("files").items()) {
          if (!IsValidStoreFileName(name)) throw std::runtime_error("bad file name \"" + name + "\"");
          const auto bytes = Crypto::Base64Decode(value.get<std::string>());
          if (!bytes) throw std::runtime_error("bad file bytes of " + name);
          h.files[name] = std::string(bytes->begin(), bytes->end());
        }
        haveHeader = true;
        continue;
      }
      // Checked before the end key is looked at, so a second end line is refused too.
      if (record.endFrame) throw std::runtime_error("input after the end");
      if (line.contains("end")) {
        record.endFrame = line.at("end").get<uint64_t>();
        continue;
      }
      SessionInput input;
      input.frame = line.at("frame").get<uint64_t>();
      input.kind = line.at("input").get<std::string>();
      // Equal frames are allowed, as several inputs can come in one frame: 10, 10, 12 passes,
      // while 10, 9 throws. Records of anvil-cli are exempt from the order.
      if (!record.inputs.empty() && input.frame < record.inputs.back().frame && record.header.program != "anvil-cli") {
        throw std::runtime_error("frames go back");
      }
      if (input.kind == "line") {
        input.line = line.at("line").get<std::string>();
      } else if (input.kind == "down" || input.kind == "move" || input.kind == "up") {
        input.x = ReadFloat(line, "x");
        input.y = ReadFloat(line, "y");
      } else if (input.kind == "resume") {
        input.away = line.at("away").get<double>();
      } else if (input.kind != "back" && input.kind != "pause" && input.kind != "accept" && input.kind != "decline" &&
                 input.kind != "adclose" &&
                 input.kind != "quit") {
        // A new kind has to be added to this chain as well, or records that hold it cannot be
        // read.
        throw std::runtime_error("unknown input \"" + input.kind + "\"");
      }
      record.inputs.push_back(std::move(input));
    } catch (const json::exception& e) {
      // The JSON library's exceptions do not derive from std::runtime_error, so they need a
      // handler of their own to get the same file and line prefix.
      throw std::runtime_error(where + e.what());
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(where + e.what());
    }
  }
  if (!haveHeader) throw std::runtime_error(file.filename().string() + ": empty record");
  return record;
}

}  // namespace anvil
