#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <thread>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "tests/server/PgTestDatabase.h"
#include "tests/server/ServerClient.h"

namespace anvil {
namespace {

using PlayORVIK::Endpoint;
using test::ServerClient;
using test::TestPlayer;
using test::TestReply;

// Gives the empty string for a reply without an error, so a table row that expects success can
// compare with "". The contains check must come before the lookup, because operator[] on a const
// json object requires the key to exist.
std::string Code(const TestReply& reply) {
  if (!reply.body.is_object() || !reply.body.contains("error")) return "";
  return reply.body["error"].value("message_code", "");
}

// Every case runs on both storages: the embedded SQLite file and a PostgreSQL database of its own.
class ServerProgramTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ServerClient::ResetTs();
    folder_ = test::FreshTestFolder("server");
    settings_ = test::WriteServerSettings(folder_);
    if (GetParam() == "postgres") {
      std::string why;
      auto db = test::FreshPgDatabase(&why);
      if (!db) GTEST_SKIP() << why;
      db_ = *db;
    } else {
      db_ = (folder_ / "anvil.db").string();
    }
    Start();
  }
  void Start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"serve", "--dev", "--db", db_, "--settings", settings_.string(),
                                     "--port", "0", "--now", test::kServerStartText};
    args.insert(args.end(), extra.begin(), extra.end());
    server_ = std::make_unique<test::ServerProcess>(ANVIL_SERVER_PATH, args, folder_ / "server.err");
    ASSERT_GT(server_->Port(), 0) << server_->ErrorOutput();
    client_ = std::make_unique<ServerClient>(server_->Port());
  }
  void Restart() {
    ASSERT_EQ(server_->Stop(), 0);
    Start();
  }

  std::filesystem::path folder_;
  std::filesystem::path settings_;
  // A file path for SQLite, or the value FreshPgDatabase returned for PostgreSQL; both go to --db
  // unchanged.
  std::string db_;
  std::unique_ptr<test::ServerProcess> server_;
  std::unique_ptr<ServerClient> client_;
};

// SetUp compares only with "postgres", so another name added here would run on SQLite. gtest
// appends the index to the test names: /0 is SQLite and /1 is PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Storage, ServerProgramTest, ::testing::Values("sqlite", "postgres"));

TEST_P(ServerProgramTest, SignedInitIsAcceptedAndItsTokenIsUsable) {
  TestPlayer player = ServerClient::NewPlayer();
  // Init fills player.token, which the list request further down depends on.
  const TestReply init = client_->Init(player);
  ASSERT_EQ(init.status, 200) << init.body.dump();
  EXPECT_FALSE(player.token.empty());
  // Compared with the start time given by --now and not with the real clock; the 120 allows for
  // the time passed since the server started.
  EXPECT_NEAR(init.body["time"].get<double>(), static_cast<double>(test::kServerStart), 120.0);
  EXPECT_EQ(init.body["postbox_count"], 0);
  const TestReply list = client_->Post(Endpoint::PostboxItem, client_->PostboxForm(player, ServerClient::NextTs()), player);
  EXPECT_EQ(list.status, 200);
  EXPECT_EQ(list.body, nlohmann::json::array());
  EXPECT_TRUE(client_->Healthy());
  EXPECT_EQ(server_->Stop(), 0);
}

TEST_P(ServerProgramTest, EveryCheckRefusesItsKindOfBadRequest) {
  TestPlayer player = ServerClient::NewPlayer();
  ASSERT_EQ(client_->Init(player).status, 200);
  TestPlayer other = ServerClient::NewPlayer("Bob");
  ASSERT_EQ(client_->Init(other).status, 200);

  struct Case {
    const char* name;
    std::function<TestReply()> send;
    int status;
    std::string code;
  };
  auto form = [&](std::int64_t ts) { return client_->PostboxForm(player, ts); };
  auto flip = [](NameValues fields) {
    std::string& hash = fields.back().second;
    hash[5] = hash[5] == 'A' ? 'B' : 'A';
    return fields;
  };
  const NameValues replayed = form(ServerClient::NextTs());
  TestPlayer newcomer = ServerClient::NewPlayer("Cy");
  const NameValues init = client_->Signed(
      Endpoint::AccessInit, {{"uuid", newcomer.uuid}, {"nickname", "Cy"}, {"version", "1"}, {"platform", "AOS"}},
      ServerClient::NextTs());
  const std::vector<Case> cases = {
      {"flipped signature", [&] { return client_->Post(Endpoint::PostboxItem, flip(form(ServerClient::NextTs())), player); },
       401, "HASH_INVALID"},
      {"wrong service key",
       [&] { return client_->Post(Endpoint::PostboxItem, form(ServerClient::NextTs()), player, {{"X-Playorvik-Key", "WRONGKEY1234567"}}); },
       401, "SERVICE_KEY_INVALID"},
      {"wrong channel",
       [&] { return client_->Post(Endpoint::PostboxItem, form(ServerClient::NextTs()), player, {{"X-Playorvik-Id", "other"}}); },
       401, "SERVICE_KEY_INVALID"},
      {"time stamp too old", [&] { return client_->Post(Endpoint::PostboxItem, form(test::kServerStart - 1000), player); },
       401, "TIMESTAMP_OUT_OF_WINDOW"},
      {"time stamp too new", [&] { return client_->Post(Endpoint::PostboxItem, form(test::kServerStart + 1000), player); },
       401, "TIMESTAMP_OUT_OF_WINDOW"},
      {"first send", [&] { return client_->Post(Endpoint::PostboxItem, replayed, player); }, 200, ""},
      {"replayed body", [&] { return client_->Post(Endpoint::PostboxItem, replayed, player); }, 403, "REQUEST_REPLAYED"},
      {"first access", [&] { return client_->Post(Endpoint::AccessInit, init, newcomer); }, 200, ""},
      // The device header is not signed: changing it makes no new request.
      {"access replayed from another device",
       [&] {
         TestPlayer moved = newcomer;
         moved.device = Crypto::NewGuid();
         return client_->Post(Endpoint::AccessInit, init, moved);
       },
       403, "REQUEST_REPLAYED"},
      {"missing token",
       [&] {
         TestPlayer noToken = player;
         noToken.token.clear();
         return client_->Post(Endpoint::PostboxItem, form(ServerClient::NextTs()), noToken);
       },
       401, "ACCESS_TOKEN_REFUSED"},
      {"another player's token",
       [&] {
         TestPlayer stolen = player;
         stolen.token = other.token;
         return client_->Post(Endpoint::PostboxItem, form(ServerClient::NextTs()), stolen);
       },
       401, "ACCESS_TOKEN_REFUSED"},
      {"token from another device",
       [&] {
         TestPlayer moved = player;
         moved.device = Crypto::NewGuid();
         return client_->Post(Endpoint::PostboxItem, form(ServerClient::NextTs()), moved);
       },
       401, "ACCESS_TOKEN_REFUSED"},
      {"missing field",
       [&] {
         NameValues fields = form(ServerClient::NextTs());
         fields.erase(fields.begin() + 1);  // nickname
         return client_->Post(Endpoint::PostboxItem, fields, player);
       },
       400, "FIELD_MISSING"},
      {"repeated field",
       [&] {
         NameValues fields = form(ServerClient::NextTs());
         fields.emplace_back("uuid", other.uuid);
         return client_->Post(Endpoint::PostboxItem, fields, player);
       },
       400, "FIELD_REPEATED"},
      {"game id not a GUID",
       [&] {
         TestPlayer odd = player;
         odd.uuid = "not-a-guid";
         return client_->Post(Endpoint::PostboxItem, client_->PostboxForm(odd, ServerClient::NextTs()), odd);
       },
       400, "FIELD_INVALID"},
      {"no device header",
       [&] { return client_->Post(Endpoint::PostboxItem, form(ServerClient::NextTs()), player, {{"X-Playorvik-Device", ""}}); },
       400, "DEVICE_INVALID"},
  };
  for (const Case& c : cases) {
    const TestReply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.dump();
    EXPECT_EQ(Code(reply), c.code) << c.name;
  }
}

TEST_P(ServerProgramTest, AReplayedRequestIsRefusedAlsoAfterARestart) {
  TestPlayer player = ServerClient::NewPlayer();
  ASSERT_EQ(client_->Init(player).status, 200);
  // Kept to be sent twice. The restarted server gets the same --now, so this stamp is still inside
  // the window and the refusal has to come from what the first process stored.
  const NameValues form = client_->PostboxForm(player, ServerClient::NextTs());
  ASSERT_EQ(client_->Post(Endpoint::PostboxItem, form, player).status, 200);
  Restart();
  const TestReply again = client_->Post(Endpoint::PostboxItem, form, player);
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(Code(again), "REQUEST_REPLAYED");
  // The token issued before the restart still works.
  EXPECT_EQ(client_->Post(Endpoint::PostboxItem, client_->PostboxForm(player, ServerClient::NextTs()), player).status, 200);
}

TEST_P(ServerProgramTest, AResentCloudSaveGetsItsFirstReplyAlsoAfterARestartAndWritesNothing) {
  TestPlayer ada = ServerClient::NewPlayer("Ada");
  ASSERT_EQ(client_->Init(ada).status, 200);
  const std::string identity = ServerClient::IdentityFor("g111");
  const NameValues first = client_->Signed(Endpoint::StorageSave, {{"uuid", ada.uuid}, {"skey", "g111"}, {"svalue", "one"}},
                                           ServerClient::NextTs());
  ASSERT_EQ(client_->Post(Endpoint::StorageSave, first, ada, {{"X-Playorvik-Identity", identity}}).status, 200);
  ASSERT_EQ(client_->Save(ada, "g111", "two", identity).status, 200);
  Restart();
  const TestReply again = client_->Post(Endpoint::StorageSave, first, ada, {{"X-Playorvik-Identity", identity}});
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, nlohmann::json::object());
  EXPECT_EQ(client_->Load(ada, "g111", identity).body["value"], "two");
  // Sent with another identity token, it is no resend of the first: a replay.
  const TestReply other =
      client_->Post(Endpoint::StorageSave, first, ada, {{"X-Playorvik-Identity", ServerClient::IdentityFor("g111", test::kServerStart + 1)}});
  EXPECT_EQ(Code(other), "REQUEST_REPLAYED");
}

TEST_P(ServerProgramTest, ACloudRecordIsReadAndWrittenOnlyByItsIdentity) {
  TestPlayer ada = ServerClient::NewPlayer("Ada");
  TestPlayer adaSecondInstall = ServerClient::NewPlayer("Ada");
  TestPlayer eve = ServerClient::NewPlayer("Eve");
  // Pointers, because a list of players would hold const copies and the tokens would not reach the
  // three variables.
  for (TestPlayer* p : {&ada, &adaSecondInstall, &eve}) ASSERT_EQ(client_->Init(*p).status, 200);
  // The identity is made for the record's key: this one opens g111, whichever install sends it.
  const std::string adaId = ServerClient::IdentityFor("g111");
  const std::string eveId = ServerClient::IdentityFor("g222");

  ASSERT_EQ(client_->Save(ada, "g111", R"({"Coin":"5_"})", adaId).status, 200);
  struct Case {
    const char* name;
    std::function<TestReply()> send;
    int status;
    std::string code;
  };
  // Three refusals are told apart: no identity, one that does not hold (its last four characters
  // replaced, or made for a time 7200 before the server's start), and a valid one that belongs to
  // another record.
  const std::vector<Case> cases = {
      {"another identity reads", [&] { return client_->Load(eve, "g111", eveId); }, 403, "RECORD_NOT_YOURS"},
      {"another identity overwrites", [&] { return client_->Save(eve, "g111", "{}", eveId); }, 403, "RECORD_NOT_YOURS"},
      {"no identity reads", [&] { return client_->Load(eve, "g111", ""); }, 403, "IDENTITY_REQUIRED"},
      {"forged identity", [&] { return client_->Load(eve, "g111", adaId.substr(0, adaId.size() - 4) + "AAAA"); }, 403,
       "IDENTITY_INVALID"},
      {"expired identity", [&] { return client_->Load(eve, "g111", ServerClient::IdentityFor("g111", test::kServerStart - 7200)); },
       403, "IDENTITY_INVALID"},
  };
  for (const Case& c : cases) {
    const TestReply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.dump();
    EXPECT_EQ(Code(reply), c.code) << c.name;
  }
  // The owner's record is untouched, and any install signed in as the owner reads it.
  const TestReply loaded = client_->Load(adaSecondInstall, "g111", adaId);
  ASSERT_EQ(loaded.status, 200);
  EXPECT_EQ(loaded.body["value"], R"({"Coin":"5_"})");
  // The reply names the install that asks, not the one that saved the record.
  EXPECT_EQ(loaded.body["uuid"], adaSecondInstall.uuid);
  // Recomputed with the client's own keys, so the server's signature on its reply is checked as
  // well. A load leaves the last part of the message empty, where a coupon reply has the item
  // code.
  EXPECT_EQ(loaded.body["hash"], PlayORVIK::HashMessage(PlayORVIK::ReplyMessage(client_->Keys(), adaSecondInstall.uuid, ""),
                                                        client_->Keys().secretKey));
  // A missing record of one's own is an empty answer.
  EXPECT_EQ(client_->Load(eve, "g222", eveId).body, nlohmann::json::object());
}

TEST_P(ServerProgramTest, ACloudValueWithANulByteIsRefusedAndNothingIsStored) {
  TestPlayer ada = ServerClient::NewPlayer("Ada");
  ASSERT_EQ(client_->Init(ada).status, 200);
  const std::string identity = ServerClient::IdentityFor("g777");
  const std::string withNul("head\0tail", 9);
  const std::vector<std::pair<std::string, NameValues>> forms = {
      {"one value", {{"uuid", ada.uuid}, {"skey", "g777"}, {"svalue", withNul}}},
      {"a column", {{"uuid", ada.uuid}, {"skey", "g777"}, {"column[]", "SD"}, {"_pns_SD", withNul}}},
  };
  for (const auto& [name, fields] : forms) {
    const TestReply reply = client_->Post(Endpoint::StorageSave, client_->Signed(Endpoint::StorageSave, fields, ServerClient::NextTs()),
                                          ada, {{"X-Playorvik-Identity", identity}});
    EXPECT_EQ(reply.status, 400) << name;
    EXPECT_EQ(Code(reply), "FIELD_INVALID") << name;
  }
  EXPECT_EQ(client_->Load(ada, "g777", identity).body, nlohmann::json::object());
}

// The start line is printed before the listener runs; a stop sent the moment it is read still ends the server.
TEST_P(ServerProgramTest, AStopSentTheMomentTheServerStartsEndsIt) {
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(server_->Stop(), 0) << "round " << round << ": " << server_->ErrorOutput();
    Start();
  }
}

TEST_P(ServerProgramTest, TimeStampsPast2038AreAccepted) {
  ASSERT_EQ(server_->Stop(), 0);
  constexpr std::int64_t k2040 = 2'208'988'800;  // 2040-01-01 00:00:00 UTC
  server_ = std::make_unique<test::ServerProcess>(
      ANVIL_SERVER_PATH,
      std::vector<std::string>{"serve", "--dev", "--db", db_, "--settings", settings_.string(), "--port", "0", "--now", "2040-01-01T00:00:00Z"},
      folder_ / "server.err");
  ASSERT_GT(server_->Port(), 0) << server_->ErrorOutput();
  client_ = std::make_unique<ServerClient>(server_->Port());
  TestPlayer player = ServerClient::NewPlayer();
  const TestReply init = client_->Post(
      Endpoint::AccessInit,
      client_->Signed(Endpoint::AccessInit, {{"uuid", player.uuid}, {"nickname", "Ada"}, {"version", "1"}, {"platform", "AOS"}}, k2040),
      player);
  ASSERT_EQ(init.status, 200) << init.body.dump();
  player.token = init.body["token"];
  EXPECT_EQ(client_->Post(Endpoint::PostboxItem, client_->PostboxForm(player, k2040 + 1), player).status, 200);
  const TestReply old = client_->Post(Endpoint::PostboxItem, client_->PostboxForm(player, test::kServerStart), player);
  EXPECT_EQ(Code(old), "TIMESTAMP_OUT_OF_WINDOW");
  const TestReply far = client_->Post(Endpoint::PostboxItem, client_->PostboxForm(player, INT64_MIN), player);
  EXPECT_EQ(Code(far), "TIMESTAMP_OUT_OF_WINDOW");
}

TEST_P(ServerProgramTest, APayloadOfSeveralHundredKilobytesIsSavedAndLoadedWhole) {
  TestPlayer player = ServerClient::NewPlayer();
  ASSERT_EQ(client_->Init(player).status, 200);
  // The seed is constant and the standard specifies mt19937 exactly, so each run builds the same
  // payload.
  std::mt19937 random(7);
  nlohmann::json payload = nlohmann::json::object();
  // The tail mixes characters that JSON or form encoding must escape with a two-byte UTF-8 letter.
  // An entry comes to about 30 bytes, so 12000 of them make roughly 360,000, above the 307,200
  // demanded below.
  for (int i = 0; i < 12000; ++i) payload["K" + std::to_string(i)] = std::to_string(random()) + " \"&=%+\xC3\xBC";
  const std::string text = payload.dump();
  ASSERT_GT(text.size(), 300u * 1024);
  const std::string id = ServerClient::IdentityFor("g333");
  ASSERT_EQ(client_->Save(player, "g333", text, id).status, 200);
  const TestReply loaded = client_->Load(player, "g333", id);
  ASSERT_EQ(loaded.status, 200);
  EXPECT_EQ(loaded.body["value"].get<std::string>(), text);
}

TEST_P(ServerProgramTest, MalformedRequestsAreAnswered4xxAndTheServerStaysUp) {
  TestPlayer player = ServerClient::NewPlayer();
  ASSERT_EQ(client_->Init(player).status, 200);
  std::mt19937 random(99);
  auto bytes = [&](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random() % 256);
    return s;
  };
  const std::string good = EncodeForm(client_->PostboxForm(player, ServerClient::NextTs()));
  // Bad escapes, pairs without a name or a value, bytes that are not UTF-8, half a form, and a
  // good form on paths that do not take it. The save path here lacks the /storage prefix that a
  // real save shows in the server's log.
  std::vector<std::pair<std::string, std::string>> requests = {
      {"/v20180501/postbox/item", "%"},
      {"/v20180501/postbox/item", "a=%zz"},
      {"/v20180501/postbox/item", "novalue"},
      {"/v20180501/postbox/item", "=x"},
      {"/v20180501/postbox/item", "uuid=%FF%FE&nickname=x"},
      {"/v20180501/postbox/item", good.substr(0, good.size() / 2)},
      {"/v20180501/postbox/item", std::string(5000, '&')},
      {"/v20180501/nothing/here", good},
      {"/storage/v20180501/access/init", good},
      {"/v20180501/storage/save", good},
  };
  for (int i = 0; i < 60; ++i) requests.emplace_back("/v20180501/coupon/code_use", bytes(random() % 2000));
  for (const auto& [path, body] : requests) {
    const TestReply reply = client_->PostRaw(path, body, player);
    // Status 0 stands for a closed connection, so this also fails when the server dropped the
    // request instead of answering it.
    EXPECT_GE(reply.status, 400) << path;
    EXPECT_LT(reply.status, 500) << path << " " << reply.body.dump();
  }
  // One byte changed anywhere in a good form: refused, or (a byte of an unsigned field) accepted once.
  for (int i = 0; i < 40; ++i) {
    // Starts from the good form each time, so the changes do not add up. The new byte can equal
    // the old one, which is another way to a 200.
    std::string mutated = good;
    mutated[random() % mutated.size()] = static_cast<char>(random() % 256);
    const TestReply reply = client_->PostRaw("/v20180501/postbox/item", mutated, player);
    EXPECT_TRUE(reply.status == 200 || (reply.status >= 400 && reply.status < 500)) << reply.status;
  }
  const TestReply huge = client_->PostRaw("/v20180501/postbox/item", std::string(9 * 1024 * 1024, 'a'), player);
  // Refused at its declared length: the answer, or the connection closed while the body was still going.
  EXPECT_TRUE(huge.status == 413 || huge.status == 0) << huge.status;
  EXPECT_TRUE(client_->Healthy());
  EXPECT_EQ(client_->Post(Endpoint::PostboxItem, client_->PostboxForm(player, ServerClient::NextTs()), player).status, 200);
  EXPECT_EQ(server_->Stop(), 0);
}

TEST_P(ServerProgramTest, PicturesAreServedFromTheirFolderByPlainNamesOnly) {
  std::filesystem::create_directories(folder_ / "pictures");
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the server is asked for it.
  std::ofstream(folder_ / "pictures" / "spring.png", std::ios::binary) << "\x89PNG picture bytes";
  // Lies one level above the served folder, so a path that climbed out would find a real file and
  // its text would show in the body.
  std::ofstream(folder_ / "secret.png") << "outside the folder";
  ASSERT_EQ(server_->Stop(), 0);
  Start({"--pictures", (folder_ / "pictures").string()});
  auto got = client_->Raw().Get("/pictures/spring.png");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(got->body, "\x89PNG picture bytes");
  // Climbing out is tried with plain dots, an encoded slash and encoded dots, since a check made
  // before decoding would miss the last two.
  for (const char* path : {"/pictures/missing.png", "/pictures/../secret.png", "/pictures/..%2Fsecret.png",
                           "/pictures/%2e%2e/secret.png", "/pictures/spring.png.bak", "/pictures/sp ring.png", "/pictures/"}) {
    auto refused = client_->Raw().Get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
    EXPECT_EQ(refused->body.find("outside"), std::string::npos) << path;
  }
  EXPECT_TRUE(client_->Healthy());
}

TEST_P(ServerProgramTest, TheServerLogsNoSecretsAndStopsOnSigterm) {
  server_->Stop();
  Start({"--verbose"});
  TestPlayer player = ServerClient::NewPlayer();
  ASSERT_EQ(client_->Init(player).status, 200);
  const std::string id = ServerClient::IdentityFor("g444");
  ASSERT_EQ(client_->Save(player, "g444", "payload-text-42", id).status, 200);
  // Stopped before the log is read, so the search includes what the process writes on its way out.
  EXPECT_EQ(server_->Stop(), 0);
  const std::string log = server_->ErrorOutput();
  // Shows that the save was logged; without this the searches below would also pass on an empty
  // log.
  EXPECT_NE(log.find("/storage/v20180501/storage/save 200"), std::string::npos) << log;
  for (const std::string& secret : {player.token, std::string(settings::SECRET_KEY), std::string(settings::SERVICE_KEY),
                                    std::string("payload-text-42"), id, player.uuid}) {
    EXPECT_EQ(log.find(secret), std::string::npos);
  }
}

TEST_P(ServerProgramTest, ALoggedPathCarriesNoLineBreakNorTerminalEscape) {
  ASSERT_EQ(server_->Stop(), 0);
  Start({"--verbose"});
  const TestPlayer player = ServerClient::NewPlayer();
  const TestReply reply = client_->PostRaw("/v20180501/x%0A[error]%20forged%1B[31m%00end", "a=1", player);
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(server_->Stop(), 0);
  const std::string log = server_->ErrorOutput();
  EXPECT_EQ(log.find("\n[error] forged"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_NE(log.find("/v20180501/x%0A%5Berror%5D%20forged%1B%5B31m%00end 404"), std::string::npos) << log;
}

TEST_P(ServerProgramTest, DuringAKeyRotationBothKeysAreTakenAndRepliesAreSignedWithTheRequestsOwn) {
  // The new social login key pair, and a new secret key, listed before the build's own.
  std::array<std::uint8_t, 32> newSeed{};
  newSeed.fill(7);
  const std::string newPublic = Crypto::Hex(*Crypto::Ed25519PublicKey(newSeed));
  const std::string newSecret = "RotatedSecretKey2027";
  const std::string oldSecret = settings::SECRET_KEY;
  auto identity = [&](const std::string& userId, const std::array<std::uint8_t, 32>* seed) {
    if (!seed) return ServerClient::IdentityFor(userId);
    return *SignIdentityToken({userId, "Name", settings::CHANNEL_ID, test::kServerStart, test::kServerStart + 3600}, *seed);
  };
  auto restartWith = [&](const std::string& secrets, const std::string& publicKeys) {
    ASSERT_EQ(server_->Stop(), 0);
    settings_ = test::WriteServerSettings(folder_, {"SECRET_KEY=" + secrets, "SOCIAL_LOGIN_PUBLIC_KEY=" + publicKeys});
    Start();
  };
  struct Case {
    const char* label;
    std::string secret;                        // the key the game signs with
    const std::array<std::uint8_t, 32>* seed;  // its social login (null: the development key)
    int status;
    std::string code;
  };
  auto play = [&](const Case& c) {
    SCOPED_TRACE(c.label);
    client_->SetSecretKey(c.secret);
    TestPlayer player = ServerClient::NewPlayer();
    const TestReply init = client_->Init(player);
    ASSERT_EQ(init.status, c.status) << init.body.dump();
    if (c.status != 200) {
      EXPECT_EQ(Code(init), c.code);
      return;
    }
    const std::string userId = std::string("rotation-") + c.label;  // a cloud record is its owner's user id
    const TestReply saved = client_->Save(player, userId, "v", identity(userId, c.seed));
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    const TestReply loaded = client_->Load(player, userId, identity(userId, c.seed));
    ASSERT_EQ(loaded.status, 200) << loaded.body.dump();
    EXPECT_EQ(loaded.body["hash"],
              PlayORVIK::HashMessage(PlayORVIK::ReplyMessage(client_->Keys(), player.uuid, ""), c.secret))
        << "the reply is signed with the key the game knows";
  };

  restartWith(newSecret + "," + oldSecret, newPublic + "," + std::string(test::kDevelopmentIdentityPublicKey));
  for (const Case& c : {Case{"old game", oldSecret, nullptr, 200, ""}, Case{"new game", newSecret, &newSeed, 200, ""},
                        Case{"unknown key", "SomeOtherSecretKey1", nullptr, 401, "HASH_INVALID"}}) {
    play(c);
  }
  // The rotation done: the old key is refused.
  restartWith(newSecret, newPublic);
  for (const Case& c : {Case{"new game after", newSecret, &newSeed, 200, ""},
                        Case{"old game after", oldSecret, nullptr, 401, "HASH_INVALID"}}) {
    play(c);
  }
}

// A count from the PostgreSQL test server (an admin connection of its own).
int PgCount(const std::string& sql) {
  const auto server = test::PgConnection();
  if (!server) return -1;
  PGconn* conn = PQconnectdb(server->c_str());
  PGresult* r = PQexec(conn, sql.c_str());
  const int count = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  PQfinish(conn);
  return count;
}

TEST_P(ServerProgramTest, AfterTheDatabaseDroppedItsConnectionsNoRequestFails) {
  if (GetParam() != "postgres") GTEST_SKIP() << "the pooled connections of PostgreSQL";
  const std::string database = db_.substr(db_.rfind('/') + 1);
  // Requests at once fill the pool with several connections.
  std::vector<TestPlayer> players(6, ServerClient::NewPlayer());
  for (TestPlayer& p : players) p = ServerClient::NewPlayer();
  std::vector<std::thread> threads;
  for (TestPlayer& p : players) {
    threads.emplace_back([&, port = server_->Port()] {
      ServerClient own(port);
      for (int i = 0; i < 3; ++i) (void)own.Init(p);
    });
  }
  for (std::thread& t : threads) t.join();
  const std::string connections = "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + database + "'";
  ASSERT_GE(PgCount(connections), 2) << "the pool holds several connections";
  // The database drops them all, as a restart of the database does; then it is back.
  ASSERT_GT(PgCount("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" + database + "'"), 0);
  for (int i = 0; i < 500 && PgCount(connections) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(PgCount(connections), 0) << "the database's connections are gone";
  for (int i = 0; i < 10; ++i) {
    TestPlayer player = ServerClient::NewPlayer();
    const TestReply init = client_->Init(player);
    EXPECT_EQ(init.status, 200) << "request " << i << " after the database came back: " << init.body.dump();
  }
  EXPECT_TRUE(client_->Healthy());
}

// Sends raw bytes on one connection to the server and reads until the server closes it (or 5 s pass).
std::string RawExchange(int port, const std::string& bytes) {
  const int fd = test::ConnectLoopback(port, 5);
  if (fd < 0) return "";
  (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return got;
}

TEST_P(ServerProgramTest, AnOverlongRequestLineOrHeaderIsRefusedAsSuchAndNothingAfterItIsServed) {
  // What follows the refused request would read as a request of its own if the connection stayed open.
  const std::string smuggled = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"a long path", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n" + smuggled, "HTTP/1.1 414"},
      {"a long header", "POST /v20180501/postbox/item HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n" + smuggled,
       "HTTP/1.1 431"},
  };
  for (const Case& c : cases) {
    const std::string got = RawExchange(server_->Port(), c.request);
    EXPECT_EQ(got.rfind(c.status, 0), 0u) << c.name << ": " << got.substr(0, 200);
    EXPECT_EQ(got.find("HTTP/1.1", 1), std::string::npos) << c.name << ": a second reply came: " << got;
  }
  EXPECT_TRUE(client_->Healthy());
}

// Start-up refusals: each ends with status 1 and a message, and never serves.
class ServerStartTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::FreshTestFolder("server-start"); }
  int Run(const std::filesystem::path& db, const std::filesystem::path& settings, std::string* error) {
    test::ServerProcess server(ANVIL_SERVER_PATH,
                               {"serve", "--dev", "--db", db.string(), "--settings", settings.string(), "--port", "0"},
                               folder_ / "server.err");
    const bool started = server.StartLine().has_value();
    const int status = started ? server.Stop() : server.Wait();
    *error = server.ErrorOutput();
    return started ? -1 : status;
  }
  std::filesystem::path folder_;
};

TEST_F(ServerStartTest, ADatabaseThatNamesNoStorageIsRefusedWithoutItsPasswordAndMakesNoFile) {
  // Nothing listens on port 1 of loopback: the PostgreSQL forms fail to connect, the others do not parse.
  const auto good = test::WriteServerSettings(folder_, {"DATABASE_PASSWORD=Settings7Secret"});
  struct Case {
    const char* label;
    std::string db;
    const char* expected;
  };
  const Case cases[] = {
      {"mistyped scheme", "postgresq://anvil:Hunter2Secret@127.0.0.1:1/anvil", "\"postgresq://...\" has a scheme"},
      {"another product's scheme", "mysql://anvil:Hunter2Secret@127.0.0.1/anvil", "\"mysql://...\" has a scheme"},
      {"key-value pairs", "host=127.0.0.1 port=1 dbname=anvil user=anvil password=Hunter2Secret connect_timeout=2",
       "cannot reach the database postgresql://anvil@127.0.0.1:1/anvil"},
      {"uri", "postgresql://anvil:Hunter2Secret@127.0.0.1:1/anvil?connect_timeout=2",
       "cannot reach the database postgresql://anvil@127.0.0.1:1/anvil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    EXPECT_EQ(Run(c.db, good, &error), 1);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find("Hunter2Secret"), std::string::npos) << error;
    EXPECT_EQ(error.find("Settings7Secret"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(c.db)) << "a file was made from the connection string";
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one event, one line: " << error;
  }
}

TEST_F(ServerStartTest, RefusesMissingKeysADamagedDatabaseALockedOneAndANewerSchema) {
  const auto good = test::WriteServerSettings(folder_);
  std::string error;

  const auto noKeys = folder_ / "no-keys.ini";
  test::WritePrivateFile(noKeys, "CHANNEL_ID=quillon\nSECRET_KEY=abc\n");
  EXPECT_EQ(Run(folder_ / "a.db", noKeys, &error), 1);
  EXPECT_NE(error.find("SERVICE_KEY is missing"), std::string::npos) << error;
  EXPECT_EQ(error.find("abc"), std::string::npos);

  const auto damaged = folder_ / "damaged.db";
  std::ofstream(damaged) << std::string(8192, 'x');
  EXPECT_EQ(Run(damaged, good, &error), 1);
  EXPECT_NE(error.find("damaged.db"), std::string::npos) << error;

  // A database another program holds an exclusive lock on.
  const auto locked = folder_ / "locked.db";
  {
    test::ServerProcess first(ANVIL_SERVER_PATH,
                              {"serve", "--dev", "--db", locked.string(), "--settings", good.string(), "--port", "0"},
                              folder_ / "first.err");
    ASSERT_TRUE(first.StartLine());
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(locked.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Run(locked, good, &error), 1);
  EXPECT_NE(error.find("locked"), std::string::npos) << error;
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  const auto newer = folder_ / "newer.db";
  ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 999;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(Run(newer, good, &error), 1);
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

}  // namespace
}  // namespace anvil
